/*
 * Checks how a stage controller ties the gimmicks placed in a scene to the models of a stage. The
 * fixture builds the scene by hand: a goal, a money gimmick, two plain gimmicks and a default
 * pile, handed over as a list of settings. Initialize then receives the model, binds it to the
 * settings and fills the pile. The last test walks a player through the stage and follows the
 * level-ups from the model back out through the controller's stream. Settings, pile and config
 * have to be in place before Initialize is called.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tarn/game/gimmicks/GimmickGoalController.h"
#include "tarn/game/gimmicks/GimmickMoneyController.h"
#include "tarn/game/stage/ItemStockPositionGenerator.h"
#include "tarn/game/level/StageController.h"
#include "tarn/tests/game/gimmicks/GimmickFixture.h"

using namespace Tarn;
using namespace GimmickTest;
using ModelTest::GimmickTable;
using ModelTest::StageRow;

namespace {

// Adds nothing to the base class, so whether its Model is null tells just whether the stage bound
// it.
class PlainGimmick : public GimmickControllerBase {};

// Holds raw pointers into the scene that SetUp builds. Tests call Initialize themselves, which
// lets them change the config or keep hold of the model first.
class StageControllerTest : public GimmickFixture {
protected:
    // Stage 1 wants 4 bills at its goal; money 1 is built for 3 bills.
    std::shared_ptr<StageModel> Model() {
        // In the finished model the goal is Gimmicks()[0] and money 1 is Gimmicks()[1], the
        // indices the tests use. The two gimmick rows are levels 0 and 1 of the same money
        // gimmick, so they give one model.
        auto stages = std::make_shared<StageMaster>();
        stages->param.push_back(StageRow(1, 1, 4));
        auto gimmicks = GimmickTable({
            {.type = 2, .id = 1, .level = 0, .t1 = 1, .q1 = 3},
            {.type = 2, .id = 1, .level = 1, .produceItemType = 1, .produceItemMax = 20, .speed = 1.f, .t1 = 1, .q1 = 50},
        });
        return std::make_shared<StageModel>(1, stages, gimmicks);
    }

    Engine::GameObject* Child(const char* name, const Engine::Vector3& position) {
        Engine::GameObject* go = Engine::GameObject::Create(name, stage->transform());
        // The position is local to the stage, which the fixture never moves from where it was
        // created.
        go->transform()->SetLocalPosition(position);
        return go;
    }

    // The goal at (0, 0, 10), money 1 at the origin, a second money 1 that a later setting names,
    // a gimmick the stage has no model for, and the stage pile at (-6, 0, 0).
    void SetUp() override {
        // The stage comes first because the pile and every child below are parented to its
        // transform.
        stage = Engine::GameObject::Create("Stage")->AddComponent<StageController>();
        // Three columns of ten: 30 places.
        pile = MakePile(stage->transform(), "Pile", {-6, 0, 0}, "ItemStockPositionGeneratorGridYXZ");
        stage->SetDefaultItemStock(pile);
        stage->SetPlayerRoot(Child("PlayerRoot", {0, 0, -5})->transform());

        Engine::GameObject* goalGo = Child("Goal", {0, 0, 10});
        goal = goalGo->AddComponent<GimmickGoalController>();
        goal->SetItemStocks({MakePile(goalGo->transform(), "GoalPile", {2, 0, 0})});
        // The goal's import point shares the goal's own place, so a player standing at (0, 0, 10)
        // can deliver there.
        goal->SetItemImport(MakeImportPoint({0, 0, 10}, goalGo->transform()));

        Engine::GameObject* moneyGo = Child("Money", {0, 0, 0});
        money = moneyGo->AddComponent<GimmickMoneyController>();
        money->SetItemStock(MakePile(moneyGo->transform(), "MoneyPile", {3, 0, 0}));
        money->SetItemImport(MakeImportPoint({0, 0, 0}, moneyGo->transform()));

        copy = Child("MoneyCopy", {20, 0, 0})->AddComponent<PlainGimmick>();
        stranger = Child("Stranger", {-20, 0, 0})->AddComponent<PlainGimmick>();

        std::vector<StageController::GimmickSetting> settings;
        // Each setting is built from its gimmick and then given the type and id under which a
        // model is looked up. The list takes no notice of whether such a model exists.
        auto add = [&](GimmickControllerBase* g, GimmickType type, int id) {
            settings.emplace_back(g);
            settings.back().SetType(type, id);
        };
        // The order is part of the test. The stranger stands first to show that an unmatched
        // setting doesn't stop the binding, money stands before its copy so that the first match
        // wins, and the goal stands last although its model is first, so matching by position
        // would fail.
        add(stranger, GimmickType::Money, 9);
        add(money, GimmickType::Money, 1);
        add(copy, GimmickType::Money, 1);
        add(goal, GimmickType::Goal, 1);
        stage->SetGimmickSettings(std::move(settings));
    }

    StageController* stage = nullptr;
    ItemStockController* pile = nullptr;
    GimmickGoalController* goal = nullptr;
    GimmickMoneyController* money = nullptr;
    PlainGimmick* copy = nullptr;
    PlainGimmick* stranger = nullptr;
};

TEST_F(StageControllerTest, BindsTheFirstMatchingSettingFillsThePileAndFindsTheGoal) {
    auto model = Model();
    stage->Initialize(model);

    EXPECT_EQ(goal->Model(), model->Gimmicks()[0]);
    EXPECT_EQ(money->Model(), model->Gimmicks()[1]);
    EXPECT_EQ(copy->Model(), nullptr) << "a second setting of the same gimmick is never bound";
    EXPECT_EQ(stranger->Model(), nullptr) << "a placed gimmick without a model is never bound";
    EXPECT_EQ(stage->Goal(), goal);
    // Unbound gimmicks stay in this list, in the order of the settings.
    EXPECT_EQ(stage->Gimmicks(), (std::vector<GimmickControllerBase*>{stranger, money, copy, goal}));
    // The money gimmick's pile alone is listed; the goal's pile and the default pile are left out.
    EXPECT_EQ(stage->GetItemStocks(), (std::vector<ItemStockController*>{money->ItemStock()}));
    EXPECT_EQ(stage->PlayerRoot()->gameObject()->Name(), "PlayerRoot");

    // DefaultItemCount bills, placed in their slots at once (no flight).
    EXPECT_EQ(pile->Model(), model->DefaultItemStock());
    EXPECT_EQ(model->DefaultItemStock()->Quantity(), 30);
    // An ASSERT, because the loop below indexes thirty items.
    ASSERT_EQ(pile->StockItemList().size(), 30u);
    for (std::size_t i = 0; i < 30; ++i) {
        ItemController* item = pile->StockItemList()[i].Get();
        ASSERT_NE(item, nullptr);
        // No frame has run since Initialize, so an item still on its way to a slot would fail this
        // exact comparison.
        EXPECT_EQ(item->transform()->localPosition(), pile->Positions()[i]) << i;
        EXPECT_EQ(item->Model()->Type(), 1);
    }
}

TEST_F(StageControllerTest, AnEmptyDefaultCountLeavesThePileEmpty) {
    // The count has to change before Initialize, which is the call that fills the pile.
    nlohmann::json config = BaseConfig();
    config["Item"]["DefaultItemCount"] = 0;
    SetGameConfig(config);
    stage->Initialize(Model());
    EXPECT_TRUE(pile->StockItemList().empty());
    EXPECT_TRUE(pile->IsEmpty());
}

TEST_F(StageControllerTest, LevelUpsArePublishedThenTheUnlocksAreTestedAgain) {
    auto model = Model();
    stage->Initialize(model);
    auto goalModel = model->Gimmicks()[0];
    struct Seen {
        std::shared_ptr<GimmickModel> gimmick;
        bool goalOpenWhenPublished;
    };
    // The goal's condition is recorded inside the callback because it changes right after the
    // publish. Read once StepUntil returns, it would already be true and the order would go
    // unnoticed.
    std::vector<Seen> seen;
    stage->OnGimmickLevelupAsObservable().Subscribe([&](const std::shared_ptr<GimmickModel>& g) {
        seen.push_back({g, goalModel->Condition()->IsCompleted()});
    });
    rt.Step(kFrame);
    EXPECT_FALSE(goal->ItemImport()->gameObject()->activeSelf()) << "the goal waits for money 1";

    // Build money 1 at its import point.
    auto* player = MakePlayer({0, 0, 0});
    // Three bills build money 1 and four complete the goal, so eight cover both with one to spare.
    Carry(player, 1, 8);
    // The step limit turns a level-up that never comes into a failure instead of an endless loop.
    ASSERT_TRUE(StepUntil([&] { return !seen.empty(); }, 120));
    EXPECT_EQ(seen[0].gimmick, model->Gimmicks()[1]);
    EXPECT_FALSE(seen[0].goalOpenWhenPublished);
    EXPECT_TRUE(goalModel->Condition()->IsCompleted());
    // The condition is already met here, and one more frame is run before the import point is
    // expected to be active.
    rt.Step(kFrame);
    EXPECT_TRUE(goal->ItemImport()->gameObject()->activeSelf());

    // Then the goal's four bills.
    player->transform()->SetPosition({0, 0, 10});
    ASSERT_TRUE(StepUntil([&] { return seen.size() == 2; }, 200));
    EXPECT_EQ(seen[1].gimmick, goalModel);
    EXPECT_EQ(seen[1].gimmick->Type(), GimmickType::Goal);
}

}  // namespace
