/*
 * Exercises the gimmick model and its unlock condition against a small table written in code, with
 * no controller involved. A model picks its row by type, id and level and takes from it a
 * condition, an import list and an output pile. Conditions look at other gimmicks, so the checks
 * are handed a list of the stage's models. Most tests raise or set a level and then read what was
 * rebuilt, kept or clamped.
 */
#include <gtest/gtest.h>

#include "tarn/game/gimmicks/GimmickConditionModel.h"
#include "tarn/game/gimmicks/GimmickModel.h"
#include "tarn/tests/game/stage/ModelFixture.h"

using namespace Tarn;
using namespace ModelTest;

namespace {

// The two gimmicks of the table wait for each other in turn: gold 1 at level 0 needs money 1 at
// level 1, and money 1 at level 2 needs gold 1 at level 1. Changing a level or a condition
// parameter in one row therefore shifts the expectations of several tests.
class GimmickModelTest : public ModelFixture {
protected:
    // Money 1 with three levels; level 1's upgrade opens only from stage 3.
    std::shared_ptr<GimmickMaster> money = GimmickTable({
        {.type = 2, .id = 1, .level = 0, .unlockStage = 1, .t1 = 1, .q1 = 10},
        {.type = 2, .id = 1, .level = 1, .unlockStage = 3, .produceItemType = 1, .produceItemMax = 20, .speed = 2,
         .t1 = 1, .q1 = 25, .t2 = 2, .q2 = 5},
        {.type = 2, .id = 1, .level = 2, .unlockStage = 1, .conditionType = 1, .p1 = 3, .p2 = 1, .p3 = 1,
         .produceItemType = 1, .produceItemMax = 30, .speed = 1.25f},
        {.type = 3, .id = 1, .level = 0, .conditionType = 1, .p1 = 2, .p2 = 1, .p3 = 1, .t1 = 1, .q1 = 20},
        {.type = 3, .id = 1, .level = 1, .produceItemType = 2, .produceItemMax = 20, .t1 = 1, .q1 = 30},
        {.type = 3, .id = 1, .level = 2, .produceItemType = 2, .produceItemMax = 30, .t1 = 1, .q1 = 40},
        {.type = 3, .id = 1, .level = 3, .produceItemType = 2, .produceItemMax = 40},
    });

    // The stage number matters because it is compared with the row's unlockStage: money 1 at level
    // 1 has an open upgrade on stage 3 and a shut one on stage 2.
    std::shared_ptr<GimmickModel> Make(int stageId, GimmickType type, int id, int level) {
        return std::make_shared<GimmickModel>(money, stageId, type, id, level);
    }
};

TEST(GimmickConditionModel, OnlyAlwaysStartsMetAndAMetConditionNeverReverts) {
    // The cast 5 feeds in a raw number; it has to start unmet as well, not fall through to the
    // Always case.
    const GimmickConditionType types[] = {GimmickConditionType::Always, GimmickConditionType::GimmickClear,
                                          GimmickConditionType::Max, static_cast<GimmickConditionType>(5)};
    for (auto type : types) {
        GimmickConditionModel condition(type, 2, 1, 1);
        EXPECT_EQ(condition.IsCompleted(), type == GimmickConditionType::Always) << static_cast<int>(type);
    }
    // The three parameters get different numbers, so a constructor that swapped two of them would
    // be caught.
    GimmickMaster::Param row;
    row.conditionType = 1;
    row.conditionParam1 = 4;
    row.conditionParam2 = 2;
    row.conditionParam3 = 3;
    GimmickConditionModel fromRow(row);
    EXPECT_EQ(fromRow.Type(), GimmickConditionType::GimmickClear);
    EXPECT_EQ(fromRow.Param1(), 4);
    EXPECT_EQ(fromRow.Param2(), 2);
    EXPECT_EQ(fromRow.Param3(), 3);
    EXPECT_FALSE(fromRow.IsCompleted());
}

TEST_F(GimmickModelTest, ClearTestReadsTheFirstMatchingGimmickAndStaysMet) {
    GimmickModel::List stage = {Make(3, GimmickType::Money, 1, 0), Make(3, GimmickType::Money, 1, 2),
                                Make(3, GimmickType::Gold, 1, 0)};
    // Reads as type 2 (money), id 1, level 1. The second money 1 in the list is already at level
    // 2, so a search that went on past the first match would wrongly report the condition as met.
    GimmickConditionModel condition(GimmickConditionType::GimmickClear, 2, 1, 1);
    EXPECT_FALSE(condition.CheckGimmickClear(stage));  // the first money 1 is at level 0
    EXPECT_FALSE(condition.CheckComplete(stage));
    EXPECT_FALSE(condition.IsCompleted());

    // Level 0 becomes 1, which is enough. CheckComplete() returns true only for the call that
    // turns the condition from unmet to met; IsCompleted() holds the lasting state.
    stage[0]->Levelup();
    EXPECT_TRUE(condition.CheckComplete(stage));
    stage[0]->SetLevel(0);
    EXPECT_FALSE(condition.CheckComplete(stage));  // already met: nothing to do
    EXPECT_TRUE(condition.IsCompleted());

    // No gimmick of type 4 is in the list. Level 0 is asked for on purpose: treating an absent
    // gimmick as one at level 0 would pass the test by mistake.
    GimmickConditionModel absent(GimmickConditionType::GimmickClear, 4, 1, 0);
    EXPECT_FALSE(absent.CheckComplete(stage));
    // Its parameters would be satisfied by the first money gimmick, yet a Max condition stays
    // unmet whatever the stage holds.
    GimmickConditionModel never(GimmickConditionType::Max, 2, 1, 0);
    EXPECT_FALSE(never.CheckComplete(stage));
    EXPECT_FALSE(never.IsCompleted());
}

TEST_F(GimmickModelTest, LockedMeansNotBuiltWithItsConditionUnmetAndNeverTheGoal) {
    auto goal = std::make_shared<GimmickModel>(StageRow(1, 1, 10));
    auto money1 = Make(3, GimmickType::Money, 1, 0);      // Always
    auto gold = Make(3, GimmickType::Gold, 1, 0);         // waits for money 1 at level 1
    auto builtGold = Make(3, GimmickType::Gold, 1, 1);    // its level-1 row is Always
    auto builtMoney = Make(3, GimmickType::Money, 1, 2);  // waits for gold 1 at level 1
    // The goal's condition waits for money 1 at level 1, but the goal is at level 0 and still not
    // locked: its type exempts it.
    EXPECT_FALSE(goal->Condition()->IsCompleted());
    EXPECT_FALSE(goal->IsLocked());
    EXPECT_FALSE(money1->IsLocked());
    EXPECT_TRUE(gold->IsLocked());
    EXPECT_FALSE(builtGold->IsLocked());
    EXPECT_FALSE(builtMoney->Condition()->IsCompleted());
    EXPECT_FALSE(builtMoney->IsLocked());  // built: visible, its next import stays closed

    // Each model looks up the gimmick it waits for in this list, so money 1 has to be in it for
    // the goal and the gold to open.
    GimmickModel::List stage = {goal, money1, gold};
    money1->Levelup();
    for (auto& g : stage) g->CheckUnlock(stage);
    EXPECT_TRUE(goal->Condition()->IsCompleted());
    EXPECT_FALSE(gold->IsLocked());
}

TEST_F(GimmickModelTest, EveryLevelChangeRebuildsConditionImportAndOutputCapacity) {
    auto model = Make(3, GimmickType::Money, 1, 0);
    EXPECT_TRUE(model->IsUseLevelupUI());
    EXPECT_EQ(model->ProduceItemType(), 0);
    EXPECT_TRUE(model->ItemStock()->ItemList().empty());
    for (int i = 0; i < 10; ++i) model->ItemImport()->Add(ItemModel(1, 1, 1));
    ASSERT_TRUE(model->ItemImport()->IsCompleted());

    // The old condition is held in a shared pointer, so it stays alive and the new one cannot
    // reuse its address, which keeps the inequality below meaningful.
    auto condition0 = model->Condition();
    auto import0 = model->ItemImport();
    model->Levelup();
    EXPECT_EQ(model->Level(), 1);
    EXPECT_NE(model->Condition(), condition0);
    EXPECT_NE(model->ItemImport(), import0);
    EXPECT_EQ(model->ProduceItemType(), 1);
    EXPECT_FLOAT_EQ(model->ProduceInterval(), 2.f);
    const auto& wants = model->ItemImport()->Items();
    ASSERT_EQ(wants.size(), 2u);
    EXPECT_EQ(wants[0]->Max(), 25);
    EXPECT_EQ(wants[1]->Type(), 2);
    // The ten bills paid for level 0 are not carried into the new import list.
    for (const auto& item : wants) EXPECT_EQ(item->Quantity(), 0);
    EXPECT_FALSE(model->ItemImport()->IsInfinite());
    EXPECT_EQ(model->ItemStock()->Max(), 20);
    EXPECT_FALSE(model->IsLevelMax());

    // Stage 3 comes before level 1's unlock stage on stage 2: the upgrade stays shut.
    auto early = Make(2, GimmickType::Money, 1, 1);
    // The row's own condition type is replaced by Max, since unlockStage 3 is above stage 2. On
    // stage 3 the same row is open, so reaching the unlock stage exactly is enough.
    EXPECT_EQ(early->Condition()->Type(), GimmickConditionType::Max);
    EXPECT_EQ(model->Condition()->Type(), GimmickConditionType::Always);
    EXPECT_TRUE(model->Condition()->IsCompleted());

    // The output pile keeps what it holds and takes the new level's capacity.
    auto pileItem = model->ItemStock()->Get(1);
    // Seven bills sit in a pile of 20. After the level-up the same item object must hold 7 of 30,
    // so that whoever kept a pointer to it still sees the live count.
    for (int i = 0; i < 7; ++i) model->ItemStock()->Add(1);
    model->Levelup();
    EXPECT_EQ(model->ItemStock()->Get(1), pileItem);
    EXPECT_EQ(pileItem->Quantity(), 7);
    EXPECT_EQ(pileItem->Max(), 30);
    EXPECT_EQ(model->ItemStock()->Max(), 30);
    EXPECT_EQ(model->Condition()->Type(), GimmickConditionType::GimmickClear);
}

TEST_F(GimmickModelTest, TheLastLevelIsMaxAndWantsNothing) {
    auto model = Make(3, GimmickType::Money, 1, 1);
    EXPECT_FALSE(model->IsLevelMax());
    model->Levelup();
    EXPECT_TRUE(model->IsLevelMax());
    EXPECT_TRUE(model->ItemImport()->Items().empty());
    EXPECT_FALSE(model->ItemImport()->Add(ItemModel(1, 1, 1)));
    // An empty list of wants must not count as completed, or the highest level would look paid
    // for.
    EXPECT_FALSE(model->ItemImport()->IsCompleted());

    // Past the table: the last row of the type stands in, and the level is still the highest.
    model->SetLevel(7);
    EXPECT_TRUE(model->IsLevelMax());
    EXPECT_FLOAT_EQ(model->ProduceInterval(), 1.25f);  // the last money row
}

TEST_F(GimmickModelTest, ProduceIntervalNeverGoesBelowZero) {
    auto model = Make(3, GimmickType::Money, 1, 1);
    // Pairs of offset and expected interval for a row speed of 2: 2 - 0.5 = 1.5, 2 - 2 = 0, a huge
    // offset stops at 0, and a negative one lengthens the interval to 3.
    const std::pair<float, float> cases[] = {{0.f, 2.f}, {0.5f, 1.5f}, {2.f, 0.f}, {1e9f, 0.f}, {-1.f, 3.f}};
    for (auto [offset, interval] : cases) {
        model->SetSpeedOffset(offset);
        EXPECT_FLOAT_EQ(model->ProduceInterval(), interval) << offset;
    }
    // The goal has no gimmick row and so an interval of 0; an offset of 1 must not turn it into
    // -1.
    auto goal = std::make_shared<GimmickModel>(StageRow(1, 1, 10));
    goal->SetSpeedOffset(1.f);
    EXPECT_FLOAT_EQ(goal->ProduceInterval(), 0.f);
}

TEST_F(GimmickModelTest, TheGoalIsBuiltFromTheStageRowAndKeepsItsWants) {
    GimmickModel goal(StageRow(4, 1, 50, 2, 10));
    EXPECT_EQ(goal.Type(), GimmickType::Goal);
    EXPECT_EQ(goal.Id(), 1);
    EXPECT_EQ(goal.Level(), 0);
    EXPECT_FALSE(goal.IsUseLevelupUI());
    EXPECT_EQ(goal.ProduceItemType(), 0);
    EXPECT_TRUE(goal.ItemStock()->ItemList().empty());
    EXPECT_EQ(goal.EnergyItemImport(), nullptr);
    // This reference does not keep the condition alive. The last check compares addresses only, to
    // show that the goal still has the same object.
    const auto& condition = *goal.Condition();
    EXPECT_EQ(condition.Type(), GimmickConditionType::GimmickClear);
    EXPECT_EQ(condition.Param1(), 2);
    EXPECT_EQ(condition.Param2(), 1);
    EXPECT_EQ(condition.Param3(), 1);
    auto import = goal.ItemImport();
    EXPECT_TRUE(import->IsInfinite());
    ASSERT_EQ(import->Items().size(), 2u);
    EXPECT_EQ(import->Items()[1]->Max(), 10);

    // Levelup() leaves the goal at level 0 and keeps its import list, so what was already
    // delivered is not lost.
    goal.Levelup();
    EXPECT_EQ(goal.Level(), 0);
    EXPECT_EQ(goal.ItemImport(), import);
    // Refreshing has no table row to rebuild from, so the stage's wants stay.
    goal.SetLevel(1);
    goal.Refresh();
    EXPECT_EQ(goal.ItemImport(), import);
    EXPECT_EQ(goal.Condition().get(), &condition);
}

TEST_F(GimmickModelTest, GoldEnergyImportCarriesItsBillsAndStopFlagClamped) {
    auto gold = Make(3, GimmickType::Gold, 1, 0);
    EXPECT_EQ(gold->EnergyItemImport(), nullptr);
    gold->Levelup();
    auto energy1 = gold->EnergyItemImport();
    ASSERT_NE(energy1, nullptr);
    ASSERT_EQ(energy1->Items().size(), 1u);
    EXPECT_EQ(energy1->Items()[0]->Type(), 1);
    EXPECT_EQ(energy1->Items()[0]->Max(), 10);
    // Eight of the ten bills of level 1, so that the next level's smaller need has something to
    // cut.
    for (int i = 0; i < 8; ++i) energy1->Add(ItemModel(1, 1, 1));
    energy1->SetStop(true);

    gold->Levelup();  // level 2 needs 6
    auto energy2 = gold->EnergyItemImport();
    ASSERT_NE(energy2, energy1);
    // min(8, 6) = 6 bills are carried over. The import is full but stopped, and it must not report
    // itself as completed.
    EXPECT_EQ(energy2->Items()[0]->Quantity(), 6);
    EXPECT_EQ(energy2->Items()[0]->Max(), 6);
    EXPECT_TRUE(energy2->IsStop());
    EXPECT_FALSE(energy2->IsCompleted());

    gold->Levelup();  // level 3 needs 15
    // The two bills cut at level 2 are gone for good: 6 of 15 remain, not 8.
    EXPECT_EQ(gold->EnergyItemImport()->Items()[0]->Quantity(), 6);
    EXPECT_EQ(gold->EnergyItemImport()->Items()[0]->Max(), 15);

    gold->SetLevel(0);
    EXPECT_EQ(gold->EnergyItemImport(), nullptr);

    // A level without a gold configuration entry is a data error: logged, and no energy import.
    ErrorCounter errors;
    gold->SetLevel(4);
    EXPECT_EQ(gold->EnergyItemImport(), nullptr);
    // The counter starts at its own construction just above, so it covers only the step to level
    // 4, which must log once.
    EXPECT_EQ(errors.count, 1);
}

TEST_F(GimmickModelTest, WithoutAGimmickTableTheGimmickStaysShut) {
    GimmickModel lost(nullptr, 1, GimmickType::Money, 1, 0);
    // With no row to read, the condition stays unmet and the import list is empty, so the gimmick
    // can neither open nor take items.
    EXPECT_TRUE(lost.IsLocked());
    EXPECT_EQ(lost.ProduceItemType(), 0);
    EXPECT_TRUE(lost.ItemImport()->Items().empty());
}

}  // namespace
