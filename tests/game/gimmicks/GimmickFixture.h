/*
 * Sets up, for each test, a running engine and the global state that stage components look up:
 * content, registered component types, configuration instances, and the sound and swipe managers.
 * The fixture's constructor fills these in an order where later steps can rely on earlier ones.
 * Tests then build objects with the Make helpers, load them through Carry and Wants, and let time
 * pass with StepUntil or the runtime itself. Sounds and vibrations are observed from outside,
 * through Playing and a counter.
 */
#pragma once
// A runtime for the scene components of the stage: a small content folder written for the test
// (item, player and companion templates), configuration made in code, a sound manager with short
// clips, and counted vibrations. Physics and render headers define the same bounds type, so this
// header keeps to the physics side; tests of renderers live in files of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/audio/Haptics.h"
#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/physics/BoxCollider.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/gimmicks/GimmickRegister.h"
#include "tarn/game/stage/ItemController.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/stage/PlayerModel.h"
#include "tarn/game/stage/PlayerRegister.h"
#include "tarn/game/stage/SwipeManager.h"
#include "tarn/game/services/SEName.h"
#include "tarn/game/services/SoundManager.h"
#include "tarn/tests/game/stage/ModelFixture.h"
#include "tarn/tests/game/ui/SoundTestClips.h"

namespace GimmickTest {

constexpr float kFrame = 1.f / 60.f;
// Carry uses this as the maximum of the items it adds, so the item model's own ceiling does not
// limit the count a test asks for.
constexpr std::int32_t kUnlimited = std::numeric_limits<std::int32_t>::max();

// The content folder of one test, removed with it.
class TestContent {
public:
    TestContent() {
        // mkdtemp replaces the six trailing X characters with a unique suffix, so tests running
        // side by side get separate folders. It writes into the buffer it is given, hence the
        // mutable, null-terminated copy of the pattern.
        std::string pattern = (std::filesystem::temp_directory_path() / "tarn-gimmicks-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        // A fatal gtest assertion returns from its function and cannot be used in a constructor,
        // so the failure is recorded without one.
        if (!mkdtemp(buf.data())) ADD_FAILURE() << "cannot make a temporary folder";
        root = buf.data();
        // Must come before the first Write, because an output stream creates a file but not the
        // folders leading to it.
        std::filesystem::create_directories(root / "catalog");
        // Maps the addresses that tests and configuration use to files in the root. An address
        // such as Test/Gold has to be listed here as well as written below.
        Write("catalog/test.json", R"({
            "Test/Bill": "Bill.json", "Test/Gold": "Gold.json",
            "Test/Player": "Player.json", "Test/Companion": "Companion.json"
        })");
        for (const char* name : {"Bill", "Gold"}) {
            // Both items share one body and differ in name alone. The collider size repeats
            // ItemSize in BaseConfig, so a change to one probably belongs in the other too.
            Write(std::string(name) + ".json", R"({"name": ")" + std::string(name) + R"(", "components": [
                {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [0.6, 0.12, 0.3]}},
                {"type": "ItemController", "fields": {"collider": ""}}]})");
        }
        // The controller's ItemStock field names the child Stock, and that child carries both the
        // position generator and the stock controller that refers to it.
        Write("Companion.json", R"({"name": "Companion", "components": [
                {"type": "CompanionController", "fields": {"ItemStock": "Stock"}}],
            "children": [{"name": "Stock", "components": [
                {"type": "ItemStockPositionGeneratorGridYXZ"},
                {"type": "ItemStockController", "fields": {"generator": "Stock"}}]}]})");
        // The companion is given by its catalog address, so Test/Companion must stay in the
        // catalog for this template to be complete.
        Write("Player.json", R"({"name": "Player", "components": [
                {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.3}},
                {"type": "PlayerController", "fields": {"companionTemplate": "Test/Companion", "collider": ""}}]})");
    }
    ~TestContent() {
        // The overload taking an error code reports a failed removal there instead of throwing,
        // which matters because an exception leaving a destructor ends the program.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void Write(const std::string& relative, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be read as soon as Write returns. An existing file is replaced.
        std::ofstream(root / relative) << text;
    }

    std::filesystem::path root;
};

class GimmickFixture : public ::testing::Test {
protected:
    GimmickFixture() {
        // Content comes first, then the component types that templates name, then the
        // configuration instances, all before any game object is created.
        Engine::Content::Install(rt, content.root.string());
        Tarn::RegisterPlayerComponents();
        Tarn::RegisterGimmickComponents();
        SetGameConfig(BaseConfig());
        basic = std::make_shared<QV::BasicConfig>();
        QV::BasicConfig::SetInstance(basic);
        debug = std::make_shared<Tarn::DebugConfig>();
        Tarn::DebugConfig::SetInstance(debug);

        // The clips are on the shelf before the SoundManager exists. They are stored under
        // Sound/SE/ plus the name, while Playing compares against the bare name.
        for (const std::string& se : {Tarn::SEName::CollectBill, Tarn::SEName::CollectGold, Tarn::SEName::Build,
                                      Tarn::SEName::Pay, Tarn::SEName::Levelup, Tarn::SEName::CarStart})
            shelf.Add("Sound/SE/" + se, 0.01f, 0.5f);
        sound = Engine::GameObject::Create("SoundManager")->AddComponent<Tarn::SoundManager>();
        Engine::GameObject::Create("SwipeManager")->AddComponent<Tarn::SwipeManager>();
        // The handler captures this fixture, so it must not stay installed after the fixture is
        // gone; the destructor clears it.
        Engine::Haptics::SetHandler([this](int) { ++vibrations; });
    }
    ~GimmickFixture() override { Engine::Haptics::SetHandler(nullptr); }

    // Returns a fresh value on each call, so a test can change one branch and pass the result to
    // SetGameConfig without affecting other tests.
    static nlohmann::json BaseConfig() {
        return nlohmann::json::parse(R"({
            "Input": {"SwipeSpeed": 6.0, "SwipeAccel": 1.0, "MaxSpeed": 0.2},
            "Player": {"ForwardAim": 0.3, "MaxItemStock": 30},
            "Item": {"Assets": [{"Type": 1, "Template": "Test/Bill"}, {"Type": 2, "Template": "Test/Gold"}],
                     "MoveDelay": 0.1, "MoveDuration": 0.25, "ItemSize": [0.6, 0.12, 0.3],
                     "DefaultItemCount": 30},
            "Gimmick": {"Goal": {"Accel": 8.0, "CameraStopTime": 1.5, "TotalTime": 3.0}}
        })");
    }
    void SetGameConfig(const nlohmann::json& json) {
        auto config = std::make_shared<Tarn::GameConfig>();
        std::string error;
        // A parse error returns here, before SetInstance, so the configuration installed earlier
        // stays in force.
        ASSERT_TRUE(Engine::FromJson(*config, json, error)) << error;
        Tarn::GameConfig::SetInstance(config);
    }

    // A player standing at `position` with a fresh model.
    Tarn::PlayerController* MakePlayer(const Engine::Vector3& position) {
        auto t = Engine::Assets::Load<Engine::Template>("Test/Player");
        auto* player = Engine::Instantiate<Tarn::PlayerController>(t, nullptr);
        EXPECT_NE(player, nullptr);
        // The function returns a value, so a fatal assertion cannot be used; the caller gets null
        // after the recorded failure.
        if (!player) return nullptr;
        // The player is placed before Initialize and StartGame, so both already run at the
        // requested spot.
        player->transform()->SetPosition(position);
        player->Initialize();
        player->StartGame(std::make_shared<Tarn::PlayerModel>());
        return player;
    }
    // Puts `count` items of `type` on the player's stack at once (on top of what it carries).
    static void Carry(Tarn::PlayerController* player, std::int32_t type, int count) {
        player->ItemStock()->Add(Tarn::ItemModel(type, count, kUnlimited), false);
    }
    // The types of the carried items, bottom first.
    static std::vector<std::int32_t> Carried(Tarn::PlayerController* player) {
        std::vector<std::int32_t> out;
        // Null entries are skipped, so the result can be shorter than the stock list and its
        // indices need not match.
        for (const auto& item : player->ItemStock()->StockItemList())
            if (item) out.push_back(item->Model()->Type());
        return out;
    }

    // An import point at `position`: one box collider per entry of `sizes`.
    Tarn::ItemImportController* MakeImportPoint(const Engine::Vector3& position, Engine::Transform* parent = nullptr,
                                                std::vector<float> sizes = {2.f}) {
        Engine::GameObject* go = Engine::GameObject::Create("ImportPoint", parent);
        // This sets the world position, also when a parent is given; MakePile below takes a local
        // one.
        go->transform()->SetPosition(position);
        std::vector<Engine::Ref<Engine::Collider>> colliders;
        for (float size : sizes) {
            auto* box = go->AddComponent<Engine::BoxCollider>();
            box->SetIsTrigger(true);
            // Each entry is the side of a square on the ground, with a fixed height of 1. The
            // default makes one box of 2 by 2.
            box->SetSize(Engine::Vector3(size, 1.f, size));
            colliders.emplace_back(box);
        }
        auto* import = go->AddComponent<Tarn::ItemImportController>();
        import->SetColliders(std::move(colliders));
        return import;
    }

    // A pile under `parent` laid out by `generator`, with a contact area of 1.5 units.
    Tarn::ItemStockController* MakePile(Engine::Transform* parent, const std::string& name,
                                         const Engine::Vector3& localPosition,
                                         const std::string& generator = "ItemStockPositionGeneratorMounten") {
        // In nlohmann's brace syntax, a list made up of pairs that start with a string becomes an
        // object and other lists become arrays. The components therefore form an array of three
        // objects, and the size an array of numbers.
        nlohmann::json doc = {
            {"name", name},
            {"components",
             {{{"type", generator}},
              {{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}, {"size", {1.5, 1.0, 1.5}}}}},
              {{"type", "ItemStockController"}, {"fields", {{"generator", ""}, {"collider", ""}}}}}}};
        std::string error;
        auto t = Engine::Template::Parse(doc, name, error);
        EXPECT_NE(t, nullptr) << error;
        if (!t) return nullptr;
        auto* pile = Engine::Instantiate<Tarn::ItemStockController>(*t, parent);
        if (pile) pile->transform()->SetLocalPosition(localPosition);
        return pile;
    }

    static std::shared_ptr<Tarn::ItemImportModel> Wants(std::vector<std::pair<std::int32_t, std::int32_t>> items,
                                                        bool isInfinite = false) {
        std::vector<std::shared_ptr<Tarn::ItemModel>> list;
        // Each pair is a type and the number wanted; the count starts at 0, so nothing has been
        // delivered yet.
        for (auto [type, max] : items) list.push_back(std::make_shared<Tarn::ItemModel>(type, 0, max));
        return std::make_shared<Tarn::ItemImportModel>(std::move(list), nullptr, isInfinite);
    }

    // Copies of the effect playing now under that name.
    int Playing(const std::string& name) const {
        int n = 0;
        // A source that has finished, or has no clip, is passed over, so the answer holds for the
        // current frame and not for sounds played earlier.
        for (auto& s : sound->SeSourceList())
            if (s->isPlaying() && s->clip() && s->clip()->Name() == name) ++n;
        return n;
    }

    // Steps frames until `done` holds, at most `maxFrames`; false when it never did.
    template <class F>
    bool StepUntil(F done, int maxFrames = 2000, float dt = kFrame) {
        // The condition is tested before each step and once more after the last, so one that
        // already holds costs no frame. The default limit of 2000 frames is about 33 seconds of
        // game time.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            rt.Step(dt);
        }
        return done();
    }

    // The content folder outlives the runtime that reads it.
    TestContent content;
    // Members are built in order and destroyed in reverse, so the runtime is ready when the
    // constructor body installs content, and goes before the folder does.
    Engine::Runtime rt;
    SoundTest::ClipShelf shelf;
    std::shared_ptr<QV::BasicConfig> basic;
    std::shared_ptr<Tarn::DebugConfig> debug;
    Tarn::SoundManager* sound = nullptr;
    int vibrations = 0;
};

}  // namespace GimmickTest
