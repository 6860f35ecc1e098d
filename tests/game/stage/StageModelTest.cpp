/*
 * Checks how a stage model turns the stage and gimmick tables into a list of gimmick models.
 * Construction picks a stage row, puts the goal in front, adds the table's gimmicks, links running
 * machines to a money gimmick and tests the unlock conditions once. After that the conditions
 * change just when CheckUnlock is called. The tests find gimmicks by their index in that list, so
 * a change to the shared table moves the indices they use.
 */
#include <gtest/gtest.h>

#include "tarn/game/level/StageModel.h"
#include "tarn/tests/game/stage/ModelFixture.h"

using namespace Tarn;
using namespace ModelTest;

namespace {

// The tables are member initialisers, so each test gets new ones. Seven rows describe six
// gimmicks, because money 1 has a row for level 0 and one for level 1.
class StageModelTest : public ModelFixture {
protected:
    // Money 1 (open from the start), two running machines around a second money gimmick, and
    // gimmicks whose unlock stages are 5 and 6.
    std::shared_ptr<GimmickMaster> gimmicks = GimmickTable({
        {.type = 2, .id = 1, .level = 0, .unlockStage = 1, .t1 = 1, .q1 = 10},
        {.type = 2, .id = 1, .level = 1, .unlockStage = 1, .produceItemType = 1, .produceItemMax = 20, .speed = 2},
        {.type = 4, .id = 1, .level = 0, .unlockStage = 1, .t1 = 1, .q1 = 5},
        {.type = 2, .id = 2, .level = 0, .unlockStage = 1, .conditionType = 1, .p1 = 2, .p2 = 1, .p3 = 1},
        {.type = 4, .id = 2, .level = 0, .unlockStage = 1, .t1 = 1, .q1 = 5},
        {.type = 3, .id = 1, .level = 0, .unlockStage = 5, .t1 = 1, .q1 = 20},
        {.type = 3, .id = 2, .level = 0, .unlockStage = 6, .t1 = 1, .q1 = 20},
    });
    // Row n asks for n * 10 items at the goal, which lets a test read from the goal's maximum
    // which row was used: 30 means row 3.
    std::shared_ptr<StageMaster> stages = StageTable(10);
};

TEST_F(StageModelTest, BuildsTheGoalFirstThenOneModelPerTableGimmickInTableOrder) {
    StageModel stage(3, stages, gimmicks);
    EXPECT_EQ(stage.Id(), 3);

    const auto& list = stage.Gimmicks();
    struct Expected {
        GimmickType type;
        int id;
    };
    // The goal has no row in the gimmick table; it comes from the stage row. Table gimmicks
    // therefore start at index 1, and gold 1 and 2 are listed even though stage 3 is below their
    // unlock stages.
    const Expected order[] = {{GimmickType::Goal, 1},           {GimmickType::Money, 1}, {GimmickType::RunningMachine, 1},
                              {GimmickType::Money, 2},          {GimmickType::RunningMachine, 2},
                              {GimmickType::Gold, 1},           {GimmickType::Gold, 2}};
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(list.size(), std::size(order));
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->Type(), order[i].type) << i;
        EXPECT_EQ(list[i]->Id(), order[i].id) << i;
        EXPECT_EQ(list[i]->StageId(), 3) << i;
    }
    const auto& goal = *list[0];
    EXPECT_FALSE(goal.IsUseLevelupUI());
    ASSERT_EQ(goal.ItemImport()->Items().size(), 1u);
    EXPECT_EQ(goal.ItemImport()->Items()[0]->Max(), 30);

    const auto& pile = *stage.DefaultItemStock();
    EXPECT_FALSE(pile.IsPlayer());
    EXPECT_EQ(pile.Max(), ItemStockModel::Unlimited);
    ASSERT_EQ(pile.ItemList().size(), 2u);
    for (int type : {1, 2}) {
        // The list is ordered by type starting at 1, so type 1 is at index 0 and type 2 at index
        // 1.
        const auto& item = *pile.ItemList()[type - 1];
        EXPECT_EQ(item.Type(), type);
        EXPECT_EQ(item.Quantity(), 0);
        EXPECT_EQ(item.Max(), ItemStockModel::Unlimited);
    }
}

TEST_F(StageModelTest, OnlyTheFirstMoneyGimmickObservesEveryRunningMachine) {
    StageModel stage(1, stages, gimmicks);
    const auto& list = stage.Gimmicks();
    // Index 1 is money 1 and index 3 is money 2. The second machine, at index 4, follows money 2
    // in the table and still belongs to money 1, so nearness in the table plays no part.
    const auto& observed = list[1]->ObserveGimmicks();
    ASSERT_EQ(observed.size(), 2u);
    EXPECT_EQ(observed[0], list[2]);
    EXPECT_EQ(observed[1], list[4]);
    EXPECT_TRUE(list[3]->ObserveGimmicks().empty());

    StageModel noMachines(1, stages, GimmickTable({{.type = 2, .id = 1, .level = 0}}));
    EXPECT_TRUE(noMachines.Gimmicks()[1]->ObserveGimmicks().empty());
}

TEST_F(StageModelTest, UnlockConditionsAreTestedAtConstructionAndAfterEachLevelUp) {
    // Money 2 waits for money 1 at level 1; here money 1 starts at level 1.
    auto built = GimmickTable({
        {.type = 2, .id = 1, .level = 1, .produceItemType = 1, .produceItemMax = 20, .speed = 2},
        {.type = 2, .id = 2, .level = 0, .conditionType = 1, .p1 = 2, .p2 = 1, .p3 = 1},
    });
    // Money 1 has no level 0 row here and starts at level 1, so the test made during construction
    // already finds both conditions met.
    StageModel ready(1, stages, built);
    EXPECT_TRUE(ready.Gimmicks()[0]->Condition()->IsCompleted());  // the goal
    EXPECT_FALSE(ready.Gimmicks()[2]->IsLocked());

    StageModel stage(1, stages, gimmicks);
    const auto& list = stage.Gimmicks();
    EXPECT_FALSE(list[0]->Condition()->IsCompleted());
    EXPECT_TRUE(list[3]->IsLocked());
    // Levelup changes the gimmick's own level and leaves the other gimmicks' conditions alone.
    // Whoever raises a level has to call CheckUnlock afterwards.
    list[1]->Levelup();
    EXPECT_FALSE(list[0]->Condition()->IsCompleted());  // nothing is tested until the stage is told
    stage.CheckUnlock();
    EXPECT_TRUE(list[0]->Condition()->IsCompleted());
    EXPECT_FALSE(list[3]->IsLocked());

    // Met conditions stay met, even if what they waited for goes back.
    list[1]->SetLevel(0);
    stage.CheckUnlock();
    EXPECT_TRUE(list[0]->Condition()->IsCompleted());
    EXPECT_FALSE(list[3]->IsLocked());
}

TEST_F(StageModelTest, TheDebugFixedStagePicksTheRowsWhileIdKeepsTheStageNumber) {
    struct Case {
        bool isOn, debugMode;
        int fixed;
        int expectedRow;  // stage 12 is past the table: the last row (10)
    };
    // The fixed stage counts when both switches are on and the number isn't 0. The first case
    // meets this and plays row 5; each of the others breaks one part and falls back to row 10.
    const Case cases[] = {
        {true, true, 5, 5}, {true, true, 0, 10}, {true, false, 5, 10}, {false, true, 5, 10},
    };
    for (const Case& c : cases) {
        // The settings are changed before the model is built, since construction is when the row
        // is picked.
        debug->SetIsOn(c.isOn);
        debug->SetFixedStageId(c.fixed);
        basic->SetIsDebugMode(c.debugMode);
        StageModel stage(12, stages, gimmicks);
        SCOPED_TRACE(::testing::Message() << "isOn " << c.isOn << " debugMode " << c.debugMode << " fixed " << c.fixed);
        EXPECT_EQ(stage.Id(), 12);
        // Row 5 gives 50 and row 10 gives 100.
        EXPECT_EQ(stage.Gimmicks()[0]->ItemImport()->Items()[0]->Max(), c.expectedRow * 10);
        // Gold 1 opens from stage 5, gold 2 from stage 6: both compare with the row played.
        const auto& gold1 = *stage.Gimmicks()[5];
        const auto& gold2 = *stage.Gimmicks()[6];
        // The gimmicks carry the fixed stage number when it applies. Otherwise they carry the
        // requested 12, not the 10 of the row that stood in for it.
        EXPECT_EQ(gold1.StageId(), c.expectedRow == 5 ? 5 : 12);
        EXPECT_FALSE(gold1.IsLocked());
        // On row 5, gold 2 with unlock stage 6 is locked and its condition type is Max. On row 10
        // it is open and the type is Always.
        EXPECT_EQ(gold2.IsLocked(), c.expectedRow == 5);
        EXPECT_EQ(gold2.Condition()->Type(),
                  c.expectedRow == 5 ? GimmickConditionType::Max : GimmickConditionType::Always);
    }
}

TEST_F(StageModelTest, MissingTablesGiveAnEmptyGoalAndAnErrorInsteadOfACrash) {
    // Created before the stage so that errors raised during construction are counted.
    ErrorCounter errors;
    StageModel stage(2, nullptr, nullptr);
    ASSERT_EQ(stage.Gimmicks().size(), 1u);
    EXPECT_EQ(stage.Gimmicks()[0]->Type(), GimmickType::Goal);
    EXPECT_TRUE(stage.Gimmicks()[0]->ItemImport()->Items().empty());
    EXPECT_GE(errors.count, 2);

    StageModel emptyStages(2, std::make_shared<StageMaster>(), gimmicks);
    // An empty stage table is not a null one: the goal and the six table gimmicks are still built.
    EXPECT_EQ(emptyStages.Gimmicks().size(), 7u);
    // Runs on the stage without tables, where the list holds nothing but the goal. Getting past
    // the call is the check.
    stage.CheckUnlock();
}

}  // namespace
