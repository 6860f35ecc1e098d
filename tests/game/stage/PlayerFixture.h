/*
 * Sets up the stage and player objects that gameplay tests share, and steps them with scripted
 * time. SetUp registers the components and content, installs the three config instances, and then
 * builds the sound manager, swipe manager and input script. From there a test lays out piles with
 * MakePile, whose generator text can come from Grid, and spawns a player with MakePlayer. It moves
 * time on with Step and counts started effects with Playing. The configs and the clip loader are
 * installed through static setters, so they reach the code under test without being passed to it.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/audio/AudioClip.h"
#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/ScriptedInput.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/stage/CompanionController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/stage/PlayerModel.h"
#include "tarn/game/stage/PlayerRegister.h"
#include "tarn/game/stage/SwipeManager.h"
#include "tarn/game/services/SoundManager.h"

namespace PlayerTest {

constexpr float kDt = 1.f / 60.f;
constexpr std::int32_t kBill = 1;
constexpr std::int32_t kGold = 2;
constexpr std::int32_t kUnlimited = 2147483647;

// A runtime reading the shipped content (templates, catalogue) with tuning made in the test, a
// swipe manager, and a sound manager whose effects are long silent clips, so that the sources
// still playing tell which effects were started.
class PlayerFixture : public ::testing::Test {
protected:
    // The order matters: components are registered and content installed before a template is
    // instantiated, and the configs are in place before the managers are created, so nothing built
    // here starts without its tuning.
    void SetUp() override {
        Tarn::RegisterPlayerComponents();
        Engine::Content::Install(rt, TARN_SOURCE_DIR "/content");
        basic = std::make_shared<QV::BasicConfig>();
        QV::BasicConfig::SetInstance(basic);
        debug = std::make_shared<Tarn::DebugConfig>();
        Tarn::DebugConfig::SetInstance(debug);
        SetConfig(R"({
            "Input": {"SwipeSpeed": 6, "SwipeAccel": 1, "MaxSpeed": 0.2},
            "Player": {"ForwardAim": 0.3, "MaxItemStock": 5},
            "Item": {"Assets": [{"Type": 1, "Template": "Templates/Items/Bill"},
                                {"Type": 2, "Template": "Templates/Items/GoldBar"}],
                     "MoveDelay": 0.1, "MoveDuration": 0.25, "ItemSize": [0.6, 0.12, 0.3]}
        })");
        // The clip is named by what follows the last slash, so "Sounds/Se/Pick" becomes "Pick",
        // the form Playing compares with. An address without a slash keeps its whole text, since
        // npos + 1 wraps to 0. 48000 * 10 samples at 48000 a second make ten seconds.
        Tarn::SoundManager::SetClipLoader([](const std::string& address) {
            const std::string name = address.substr(address.rfind('/') + 1);
            return Engine::Rx::Return(Engine::AudioClip::Create(name, 48000 * 10, 1, 48000, std::vector<float>(48000 * 10, 0.f)));
        });
        sound = Engine::GameObject::Create("Sound")->AddComponent<Tarn::SoundManager>();
        swipe = Engine::GameObject::Create("Swipe")->AddComponent<Tarn::SwipeManager>();
        script = Engine::ScriptedInput::Create();
    }
    // The loader is static state that would outlive this fixture, so it is reset for whatever test
    // runs next in the process.
    void TearDown() override { Tarn::SoundManager::SetClipLoader(nullptr); }

    // Overrides of the tuning above, as JSON.
    void SetConfig(const std::string& json) {
        // The object is created once and then parsed into again, so a later call starts from the
        // values SetUp gave rather than from a new config.
        if (!config) config = std::make_shared<Tarn::GameConfig>();
        std::string error;
        // A failed ASSERT returns from SetConfig alone. The calling test carries on with the
        // failure recorded and SetInstance skipped.
        ASSERT_TRUE(Engine::FromJson(*config, nlohmann::json::parse(json), error)) << error;
        Tarn::GameConfig::SetInstance(config);
    }

    // An object tree from an inline template.
    Engine::GameObject* Make(const std::string& json, Engine::Transform* parent = nullptr) {
        std::string error;
        auto t = Engine::Template::Parse(nlohmann::json::parse(json), "test template", error);
        // EXPECT is used because ASSERT can't return from a function with a result. A bad template
        // therefore records a failure and yields null.
        EXPECT_TRUE(t) << error;
        return t ? Engine::Instantiate(*t, parent) : nullptr;
    }

    // A pile laid out by `generator` (a component JSON) with a 2 x 2 x 2 contact box at its feet.
    Tarn::ItemStockController* MakePile(const std::string& generator, Engine::Vector3 at = {0, 0, 0}) {
        // The generator text is spliced between two commas of the component list, so it has to be
        // exactly one complete JSON object, such as the one Grid returns.
        Engine::GameObject* go = Make(R"({"name": "Pile", "components": [
            {"type": "ItemStockController", "fields": {"tr": "", "generator": "", "collider": ""}},
            )" + generator + R"(,
            {"type": "BoxCollider", "fields": {"isTrigger": true, "center": [0, 1, 0], "size": [2, 2, 2]}}]})");
        go->transform()->SetPosition(at);
        return go->GetComponent<Tarn::ItemStockController>();
    }
    static std::string Grid(int x, int y, int z) {
        return R"({"type": "ItemStockPositionGeneratorGridYXZ", "fields": {"XCount": )" + std::to_string(x) +
               R"(, "YCount": )" + std::to_string(y) + R"(, "ZCount": )" + std::to_string(z) + "}}";
    }
    // A stock model like the stage's own pile.
    static std::shared_ptr<Tarn::ItemStockModel> StageStock(std::int32_t max = kUnlimited) {
        auto m = std::make_shared<Tarn::ItemStockModel>(false);
        // The same limit goes to the pile as a whole and to both item types, so StageStock(5) caps
        // each of the three at 5.
        m->SetMax(max);
        m->SetNewItem(std::make_shared<Tarn::ItemModel>(kBill, 0, max));
        m->SetNewItem(std::make_shared<Tarn::ItemModel>(kGold, 0, max));
        return m;
    }

    // The shipped player under a player root, set up as the main game does.
    Tarn::PlayerController* MakePlayer(Engine::Vector3 at = {0, 0, 0}) {
        // Made on the first call and kept, so several players in one test become siblings under
        // one root.
        if (!playerRoot) playerRoot = Engine::GameObject::Create("PlayerRoot")->transform();
        auto t = Engine::Assets::Load<Engine::Template>("Templates/Player/Player");
        EXPECT_TRUE(t);
        auto* player = Engine::Instantiate<Tarn::PlayerController>(t, playerRoot);
        EXPECT_TRUE(player);
        if (!player) return nullptr;
        // The position is set before Initialize and StartGame, so both run with the player already
        // at its starting place.
        player->transform()->SetPosition(at);
        player->Initialize();
        player->StartGame(std::make_shared<Tarn::PlayerModel>());
        return player;
    }

    // Effect sources now playing the clip of that name.
    int Playing(const std::string& name) const {
        // Sources are counted, not names, so an effect started twice counts 2. A clip lasts 600
        // frames of kDt, and the count holds for effects started within that span.
        int n = 0;
        for (auto& s : sound->SeSourceList())
            if (s->isPlaying() && s->clip() && s->clip()->Name() == name) ++n;
        return n;
    }

    // Step(30) runs thirty frames of 1/60 s, half a second of game time.
    void Step(int frames = 1) { rt.StepFrames(frames, kDt); }

    // Declared first, so it is constructed before the other members and destroyed after them.
    Engine::Runtime rt;
    std::shared_ptr<QV::BasicConfig> basic;
    std::shared_ptr<Tarn::DebugConfig> debug;
    std::shared_ptr<Tarn::GameConfig> config;
    Tarn::SoundManager* sound = nullptr;
    Tarn::SwipeManager* swipe = nullptr;
    // SetUp creates the script but doesn't start it. A test that wants touches adds them and calls
    // Start itself.
    std::shared_ptr<Engine::ScriptedInput> script;
    Engine::Transform* playerRoot = nullptr;
};

}  // namespace PlayerTest
