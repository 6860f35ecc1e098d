/*
 * Checks the game's own templates for the import point, the goal and the money gimmick by loading
 * them from the content folder and playing them with a real player object. The fixture installs
 * the content, registers the components and sets the configuration singletons before a template is
 * loaded. Each test then places a template, gives it a model, puts a player with bills on its
 * import point and steps the runtime. Errors logged on the way are gathered, and every test ends
 * by requiring that there were none.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/audio/Haptics.h"
#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/ParticleSystem.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/data/MasterDataManager.h"
#include "tarn/game/gimmicks/GimmickGoalController.h"
#include "tarn/game/gimmicks/GimmickMoneyController.h"
#include "tarn/game/gimmicks/GimmickRegister.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/stage/PlayerModel.h"
#include "tarn/game/stage/PlayerRegister.h"
#include "tarn/game/stage/SwipeManager.h"

using namespace Tarn;

namespace {

constexpr float kFrame = 1.f / 60.f;

// The game's own content folder with its tables, the shipped item templates and quick tuning.
class GimmickTemplateTest : public ::testing::Test {
protected:
    // The order matters: templates can be built only after the content is installed and the
    // component types are registered. The singletons are set anew for each test, so settings
    // changed by one test do not leak into the next.
    GimmickTemplateTest() {
        Engine::Content::Install(rt, TARN_SOURCE_DIR "/content");
        RegisterPlayerComponents();
        RegisterGimmickComponents();
        auto config = std::make_shared<GameConfig>();
        std::string error;
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(Engine::FromJson(*config, nlohmann::json::parse(R"({
            "Input": {"SwipeSpeed": 6.0, "SwipeAccel": 1.0, "MaxSpeed": 0.2},
            "Player": {"ForwardAim": 0.3, "MaxItemStock": 30},
            "Item": {"Assets": [{"Type": 1, "Template": "Templates/Items/Bill"},
                                {"Type": 2, "Template": "Templates/Items/GoldBar"}],
                     "MoveDelay": 0.1, "MoveDuration": 0.25, "ItemSize": [0.6, 0.12, 0.3], "DefaultItemCount": 30},
            "Gimmick": {"Goal": {"Accel": 8.0, "CameraStopTime": 1.5, "TotalTime": 3.0}}
        })"), error)) << error;
        GameConfig::SetInstance(config);
        QV::BasicConfig::SetInstance(std::make_shared<QV::BasicConfig>());
        DebugConfig::SetInstance(std::make_shared<DebugConfig>());
        Engine::GameObject::Create("SwipeManager")->AddComponent<SwipeManager>();
        // An empty handler swallows vibration calls; the destructor takes it out again because it
        // is global to the process.
        Engine::Haptics::SetHandler([](int) {});
        // The sink captures this fixture, so it has to be removed before `problems` is destroyed.
        // The destructor body does so, as members are destroyed only after it; the runtime,
        // declared first, goes last and may still log.
        errors = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view line) {
            if (level >= Engine::LogLevel::Error) problems.emplace_back(line);
        });
    }
    ~GimmickTemplateTest() override {
        Engine::Log::RemoveSink(errors);
        Engine::Haptics::SetHandler(nullptr);
    }

    // Reports a failed load or a missing component and returns null instead of stopping, so each
    // caller has to check the result before using it.
    template <class T>
    T* Place(const std::string& address, const Engine::Vector3& position) {
        auto t = Engine::Assets::Load<Engine::Template>(address);
        EXPECT_NE(t, nullptr) << address;
        if (!t) return nullptr;
        T* c = Engine::Instantiate<T>(t, nullptr);
        EXPECT_NE(c, nullptr) << address;
        if (c) c->transform()->SetPosition(position);
        return c;
    }
    // StartGame() hands the player its model, so the bills are added only after it. They are in
    // the stock before the first frame, and a player placed on an import point can start paying at
    // once.
    PlayerController* Player(const Engine::Vector3& position, int bills) {
        auto* player = Place<PlayerController>("Templates/Player/Player", position);
        if (!player) return nullptr;
        player->Initialize();
        player->StartGame(std::make_shared<PlayerModel>());
        player->ItemStock()->Add(ItemModel(1, bills, 1000), false);
        return player;
    }

    Engine::Runtime rt;
    std::vector<std::string> problems;
    // The handle of the log sink, needed to remove it; the messages themselves are in `problems`.
    int errors = 0;
};

TEST_F(GimmickTemplateTest, TheImportPointHasALabelAndOneAreaPerSize) {
    auto* import = Place<ItemImportController>("Templates/Import/ItemImport", {0, 0, 0});
    ASSERT_NE(import, nullptr);
    ASSERT_EQ(import->Colliders().size(), 2u);
    // The count alone would also accept the same collider entered twice.
    EXPECT_NE(import->Colliders()[0].Get(), import->Colliders()[1].Get());
    ASSERT_NE(import->UIPosition(), nullptr);
    EXPECT_GT(import->UIPosition()->position().y, 1.f);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(GimmickTemplateTest, TheGoalShowsItsWantsOnTheTruckAndDrivesOff) {
    auto* goal = Place<GimmickGoalController>("Templates/Gimmicks/Goal", {0, 0, 0});
    ASSERT_NE(goal, nullptr);
    ASSERT_EQ(goal->ItemStocks().size(), 3u);
    ASSERT_NE(goal->CarRoot(), nullptr);
    ASSERT_NE(goal->ItemImport(), nullptr);
    ASSERT_NE(goal->Anime(), nullptr);
    EXPECT_TRUE(goal->Anime()->HasParameter(GimmickGoalController::StartTrigger));

    // Stage 5 wants 6 bills and 2 gold bars, two kinds for three stocks on the truck, which is why
    // the third stock must be hidden.
    StageMaster::Param row;
    row.id = 5;
    row.itemType1 = 1;
    row.itemQuantity1 = 6;
    row.itemType2 = 2;
    row.itemQuantity2 = 2;
    auto model = std::make_shared<GimmickModel>(row);
    // The goal waits for money 1 at level 1, so this model, already at that level, opens it. The
    // check runs before Initialize(), so the import point is usable from the first frame.
    auto money = std::make_shared<GimmickModel>(MasterDataManager::Instance()->Gimmick(), 5, GimmickType::Money, 1, 1);
    GimmickModel::List stage = {model, money};
    model->CheckUnlock(stage);
    goal->Initialize(model);
    rt.Step(kFrame);
    EXPECT_TRUE(goal->ItemImport()->gameObject()->activeInHierarchy());
    EXPECT_FALSE(goal->ItemStocks()[2]->gameObject()->activeSelf());

    // The player stands right on the import point with exactly the 6 bills wanted; the gold stays
    // unpaid.
    PlayerController* player = Player(goal->ItemImport()->transform()->position(), 6);
    ASSERT_NE(player, nullptr);
    rt.StepSeconds(1.5f, kFrame);
    EXPECT_EQ(goal->ItemStocks()[0]->StockItemList().size(), 6u);
    EXPECT_TRUE(model->ItemImport()->Items()[0]->IsMax());

    const Engine::Vector3 start = goal->transform()->position();
    // Started by hand, since the goal is not fully paid. The two empty arguments leave out the
    // optional parameters' content, and the start position is read beforehand to measure the
    // drive.
    goal->PlayResultAnimation({}, {});
    rt.StepSeconds(1.f, kFrame);
    EXPECT_TRUE(goal->Anime()->GetCurrentAnimatorStateInfo(0).IsName("Drive"));
    EXPECT_TRUE(goal->ResultEffect()->activeInHierarchy());
    const Engine::Vector3 moved = goal->transform()->position() - start;
    EXPECT_GT(moved.x, 1.f) << "the truck drives forward along +x";
    EXPECT_NEAR(moved.z, 0.f, 1e-4f);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(GimmickTemplateTest, TheMoneyGimmickIsBuiltFromItsPlotAndThenProducesOntoItsPile) {
    auto* gimmick = Place<GimmickMoneyController>("Templates/Gimmicks/Money", {0, 0, 0});
    ASSERT_NE(gimmick, nullptr);
    ASSERT_NE(gimmick->ItemStock(), nullptr);
    ASSERT_NE(gimmick->ItemImport(), nullptr);
    ASSERT_NE(gimmick->Anime(), nullptr);
    Engine::Transform* looks = gimmick->transform()->Find("Looks");
    ASSERT_NE(looks, nullptr);

    auto model = std::make_shared<GimmickModel>(MasterDataManager::Instance()->Gimmick(), 1, GimmickType::Money, 1, 0);
    gimmick->Initialize(model);
    EXPECT_TRUE(looks->Find("Plot")->gameObject()->activeSelf());
    EXPECT_FALSE(looks->Find("Machine")->gameObject()->activeSelf());
    EXPECT_TRUE(gimmick->ItemImport()->gameObject()->activeSelf());
    EXPECT_EQ(gimmick->Anime()->speed(), 0.f);

    // Read from the model rather than written as a number, so the test still holds when the price
    // in the game's table changes.
    const int wanted = model->ItemImport()->Items()[0]->Max();
    PlayerController* player = Player(gimmick->ItemImport()->transform()->position(), wanted);
    ASSERT_NE(player, nullptr);
    // Steps until the level changes, for at most 600 frames or 10 s. Stopping on that very frame
    // matters, because the checks below look at the short build effect just after the change.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 600 && model->Level() == 0; ++i) rt.Step(kFrame);
        return model->Level() == 1;
    }());
    // The model's level changes first; the looks and the effect follow on the next frame, and the
    // particles are counted one frame after that.
    rt.Step(kFrame);
    EXPECT_FALSE(looks->Find("Plot")->gameObject()->activeSelf());
    EXPECT_TRUE(looks->Find("Machine")->gameObject()->activeSelf());
    EXPECT_TRUE(gimmick->transform()->Find("Effects/Build")->gameObject()->activeSelf());
    auto* burst = gimmick->transform()->Find("Effects/Build")->gameObject()->GetComponent<Engine::ParticleSystem>();
    ASSERT_NE(burst, nullptr);
    rt.Step(kFrame);
    EXPECT_GE(burst->particleCount(), 30) << "the build bursts out at once";
    EXPECT_EQ(gimmick->Anime()->speed(), 1.f);

    // The half interval is a margin for the frames already run and for the clock passing each
    // interval slightly. With an interval of 2 s this steps 7 s: bills come just after 2, 4 and 6
    // s, and the fourth is not yet due.
    rt.StepSeconds(model->ProduceInterval() * 3.5f, kFrame);
    EXPECT_EQ(gimmick->ItemStock()->Model()->Quantity(), 3);
    EXPECT_FALSE(gimmick->transform()->Find("Effects/Build")->gameObject()->activeSelf());
    EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
