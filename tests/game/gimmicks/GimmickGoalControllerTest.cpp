/*
 * Checks the stage's goal from setup to the closing drive. BuildGoal assembles the scene side and
 * GoalModel the data side, and Initialize joins the two. The tests then follow the wanted items to
 * their display piles, a carried stack through the import point to the completion report, and the
 * result run through its movement, sound, animation and two callbacks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/anim/AnimatorController.h"
#include "tarn/game/gimmicks/GimmickGoalController.h"
#include "tarn/game/stage/ItemStockPositionGenerator.h"
#include "tarn/tests/game/gimmicks/GimmickFixture.h"

using namespace Tarn;
using namespace GimmickTest;
using ModelTest::GimmickTable;

namespace {

class GimmickGoalControllerTest : public GimmickFixture {
protected:
    // A goal at the origin with three display piles (at local x 2, y 0.5), an import point and a
    // drive-off target 10 units ahead.
    GimmickGoalController* BuildGoal() {
        Engine::GameObject* root = Engine::GameObject::Create("Goal");
        auto* goal = root->AddComponent<GimmickGoalController>();
        std::vector<Engine::Ref<ItemStockController>> piles;
        // The z of 9 is a placeholder that Initialize has to replace, while x and y must survive
        // it. The order matters too: pile i shows wanted entry i.
        for (int i = 0; i < 3; ++i) piles.emplace_back(MakePile(root->transform(), "Pile" + std::to_string(i), {2, 0.5f, 9}));
        goal->SetItemStocks(std::move(piles));
        // The box is 2 by 2 around the origin, so a player placed at the origin stands on the
        // import point from the start.
        goal->SetItemImport(MakeImportPoint({0, 0, 0}, root->transform()));
        auto* seat = Engine::GameObject::Create("CarRoot", root->transform());
        goal->SetCarRoot(seat->transform());
        auto* target = Engine::GameObject::Create("Target", root->transform());
        // The offset is local, so the target stays straight ahead along z when a test moves the
        // goal sideways.
        target->transform()->SetLocalPosition({0, 0, 10});
        goal->SetResultMoveTarget(target->transform());
        goal->SetResultEffect(Engine::GameObject::Create("Effect", root->transform()));
        return goal;
    }

    // The goal of a stage wanting `items`, open (money 1 is built).
    std::shared_ptr<GimmickModel> GoalModel(std::vector<std::pair<int, int>> items) {
        StageMaster::Param row;
        row.id = 1;
        // Gives the three numbered column pairs an index, so entry i lands in pair i. A caller may
        // pass at most three items; pairs beyond the list keep the row's defaults.
        int* fields[3][2] = {{&row.itemType1, &row.itemQuantity1},
                             {&row.itemType2, &row.itemQuantity2},
                             {&row.itemType3, &row.itemQuantity3}};
        for (std::size_t i = 0; i < items.size(); ++i) {
            *fields[i][0] = items[i].first;
            *fields[i][1] = items[i].second;
        }
        auto goal = std::make_shared<GimmickModel>(row);
        auto money = std::make_shared<GimmickModel>(GimmickTable({{.type = 2, .id = 1, .level = 0}}), 1,
                                                    GimmickType::Money, 1, 1);
        // No stage is running to do the unlocking, so the check is made by hand. The list has to
        // contain the money gimmick that the goal depends on.
        GimmickModel::List stage = {goal, money};
        goal->CheckUnlock(stage);
        return goal;
    }
};

// The piles stand 0.75 apart around z = 0, the first at the largest z: for n kinds, pile i lies at
// ((n - 1) / 2 - i) * 0.75. With two kinds that gives 0.375 and -0.375.
TEST_F(GimmickGoalControllerTest, OnePileForEachWantedKindCentredOnTheGoal) {
    struct Case {
        std::vector<std::pair<int, int>> items;
        std::vector<float> z;
    };
    // The last case lists type 1 twice, with 5 and 2 wanted. The entries are not merged: each gets
    // its own pile and its own maximum.
    const Case cases[] = {
        {{{1, 5}}, {0.f}},
        {{{1, 5}, {2, 3}}, {0.375f, -0.375f}},
        {{{1, 5}, {2, 3}, {1, 2}}, {0.75f, 0.f, -0.75f}},
    };
    for (const Case& c : cases) {
        GimmickGoalController* goal = BuildGoal();
        goal->Initialize(GoalModel(c.items));
        for (int i = 0; i < 3; ++i) {
            ItemStockController* pile = goal->ItemStocks()[i].Get();
            const bool used = i < static_cast<int>(c.z.size());
            EXPECT_EQ(pile->gameObject()->activeSelf(), used) << c.z.size() << " kinds, pile " << i;
            // A pile beyond the wanted kinds must merely be inactive; its position and model are
            // not examined.
            if (!used) continue;
            const Engine::Vector3 p = pile->transform()->localPosition();
            EXPECT_FLOAT_EQ(p.z, c.z[i]);
            EXPECT_FLOAT_EQ(p.x, 2.f);
            EXPECT_FLOAT_EQ(p.y, 0.5f);
            ASSERT_NE(pile->Model(), nullptr);
            ASSERT_EQ(pile->Model()->ItemList().size(), 1u);
            EXPECT_EQ(pile->Model()->ItemList()[0]->Type(), c.items[i].first);
            EXPECT_EQ(pile->Model()->ItemList()[0]->Max(), c.items[i].second);
            EXPECT_TRUE(pile->IsEmpty());
        }
        EXPECT_FALSE(goal->ResultEffect()->activeSelf());
        // Each case builds its own goal, so the old one is removed at once and not left standing
        // beside the next.
        Engine::DestroyImmediate(goal->gameObject());
    }
}

TEST_F(GimmickGoalControllerTest, EachCountedItemShowsOnItsPileAndCompletionReportsTheGoal) {
    GimmickGoalController* goal = BuildGoal();
    auto model = GoalModel({{1, 3}, {2, 1}});
    std::vector<GimmickType> levelups;
    // Subscribed before Initialize, so no report can be missed.
    goal->OnLevelupAsObservable().Subscribe([&](const GimmickType& t) { levelups.push_back(t); });
    goal->Initialize(model);
    EXPECT_TRUE(goal->ItemImport()->gameObject()->activeSelf());

    auto* player = MakePlayer({0, 0, 0});
    // Six items against a need of three bills and one gold. From the top, one gold and three bills
    // are counted and the third bill completes the goal; the fourth bill and the bottom gold are
    // surplus.
    Carry(player, 2, 1);
    Carry(player, 1, 4);
    Carry(player, 2, 1);  // on top: the first paid, then one gold too many below the bills
    ASSERT_TRUE(StepUntil([&] { return !levelups.empty(); }, 200));
    EXPECT_EQ(levelups[0], GimmickType::Goal);
    EXPECT_EQ(model->Level(), 0) << "the goal has no levels";
    rt.StepFrames(2, kFrame);
    EXPECT_EQ(Playing(SEName::Build), 1);

    rt.StepFrames(60, kFrame);  // the infinite import takes the rest, which is counted nowhere
    EXPECT_TRUE(Carried(player).empty());
    // The piles stop at the wanted 3 and 1, in objects as well as in the model's count, although
    // two more items were taken.
    EXPECT_EQ(goal->ItemStocks()[0]->StockItemList().size(), 3u);
    EXPECT_EQ(goal->ItemStocks()[1]->StockItemList().size(), 1u);
    EXPECT_EQ(goal->ItemStocks()[0]->Model()->Quantity(), 3);
    EXPECT_EQ(goal->ItemStocks()[1]->Model()->Quantity(), 1);
    // One report comes from the completing bill and one from each of the two surplus items.
    EXPECT_EQ(levelups.size(), 3u) << "each item landing after completion reports again";

    goal->HideItemImport();
    EXPECT_FALSE(goal->ItemImport()->gameObject()->activeSelf());
}

TEST_F(GimmickGoalControllerTest, ResultRunStartsStillAcceleratesTowardsTheTargetAndCallsBackOnTime) {
    struct Case {
        float cameraStop, total;
    };
    // In the second case the camera is due at 4 seconds, after the run's end at 3. It must still
    // be called, but then comes last.
    for (Case c : {Case{1.5f, 3.f}, Case{4.f, 3.f}}) {
        nlohmann::json config = BaseConfig();
        // This replaces the whole Goal branch, so all three keys have to be given again.
        config["Gimmick"]["Goal"] = {{"Accel", 8.0}, {"CameraStopTime", c.cameraStop}, {"TotalTime", c.total}};
        SetGameConfig(config);
        GimmickGoalController* goal = BuildGoal();
        // Away from x = 0, a run that steered towards the world's origin line would show up as a
        // change in x.
        goal->transform()->SetPosition({3, 0, 0});
        auto controller = std::make_shared<Engine::AnimatorController>();
        // The smallest controller that can prove the trigger was set: Idle leaves for Drive on
        // StartTrigger and nothing else.
        nlohmann::json doc = nlohmann::json::parse(R"({
            "parameters": [{"name": "StartTrigger", "type": "Trigger"}],
            "layers": [{"name": "Base", "states": [
                {"name": "Idle", "transitions": [{"destination": "Drive",
                    "conditions": [{"parameter": "StartTrigger", "mode": "If"}]}]},
                {"name": "Drive"}]}]})");
        std::string error;
        ASSERT_TRUE(Engine::FromJson(*controller, doc, error)) << error;
        auto* animator = goal->gameObject()->AddComponent<Engine::Animator>();
        animator->SetController(controller);
        goal->SetAnime(animator);
        goal->Initialize(GoalModel({{1, 1}}));
        rt.Step(kFrame);

        // Both lists are filled together, so at[i] is the time of calls[i].
        std::vector<std::string> calls;
        std::vector<float> at;
        goal->PlayResultAnimation([&] { calls.push_back("camera"); at.push_back(Engine::Time::time()); },
                                  [&] { calls.push_back("done"); at.push_back(Engine::Time::time()); });
        // No frame has passed since the call, so this is the time at which the run began.
        const float start = Engine::Time::time();
        EXPECT_TRUE(goal->ResultEffect()->activeSelf());
        rt.Step(kFrame);
        EXPECT_EQ(goal->transform()->position(), Engine::Vector3(3, 0, 0)) << "speed is still 0 in the first frame";
        // The second frame is the first to move: speed is 8 / 60, about 0.133, which gives roughly
        // 0.002 units.
        rt.Step(kFrame);
        EXPECT_EQ(Playing(SEName::CarStart), 1);
        EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Drive"));
        const Engine::Vector3 second = goal->transform()->position();
        EXPECT_GT(second.z, 0.f);
        EXPECT_FLOAT_EQ(second.x, 3.f);

        // Long enough for the later callback of either case, at 3 or 4 seconds. The callbacks hold
        // references to this iteration's locals and so must have fired before it ends.
        rt.StepSeconds(5.f, kFrame);
        ASSERT_EQ(calls.size(), 2u);
        if (c.cameraStop < c.total) {
            EXPECT_EQ(calls, (std::vector<std::string>{"camera", "done"}));
            EXPECT_NEAR(at[0] - start, c.cameraStop, 2 * kFrame);
            EXPECT_NEAR(at[1] - start, c.total, 2 * kFrame);
        } else {
            EXPECT_EQ(calls, (std::vector<std::string>{"done", "camera"}));
        }
        // Frames of speed 0, a·dt, 2·a·dt, ... for TotalTime: a·dt²·n(n-1)/2, then it stands.
        const float n = c.total / kFrame;
        // With n = 180 this is about 35.8 units, well past the target at 10: the target sets the
        // direction and does not end the run. The tolerance is a little more than one frame at the
        // final speed, about 0.4.
        EXPECT_NEAR(goal->transform()->position().z, 8.f * kFrame * kFrame * n * (n - 1) / 2, 0.5f);
        const Engine::Vector3 end = goal->transform()->position();
        rt.StepFrames(10, kFrame);
        EXPECT_EQ(goal->transform()->position(), end);
        Engine::DestroyImmediate(goal->gameObject());
    }
}

}  // namespace
