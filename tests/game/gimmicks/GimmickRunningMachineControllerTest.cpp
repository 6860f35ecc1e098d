/*
 * Runs the running machine's controller on a test template, with runners that really walk to their
 * treadmills. The machine gains a runner when it opens and one per level-up, and its import point
 * moves to the next free place. Only runners that have arrived add to the machine model's speed
 * offset, which a money gimmick observing that model subtracts from its interval. Tests therefore
 * raise the model's level, step until the runners have arrived, and step once more before reading
 * the offset.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tarn/engine/core/GameObject.h"
#include "tarn/game/gimmicks/GimmickMoneyController.h"
#include "tarn/game/gimmicks/GimmickRunningMachineController.h"
#include "tarn/game/gimmicks/RunningPersonController.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/gimmicks/GimmickRegister.h"
#include "tarn/tests/game/gimmicks/ProducerFixture.h"

using namespace Tarn;
using namespace ProducerTest;
using Engine::Vector3;

namespace {

class RunningMachineTest : public ProducerFixture {
protected:
    // The components are registered before any test places the template. The second entry's 9 is a
    // decoy: a lookup that ignored the id would show up at once against the expected 0.5.
    RunningMachineTest() {
        RegisterGimmickComponents();
        SetGimmickConfig(R"({"RunningMachineConfigs": [{"Id": 1, "SpeedOffset": 0.5}, {"Id": 2, "SpeedOffset": 9}]})");
    }

    // Machine 1, open from the start, with levels up to `maxLevel`; money gimmick 1 makes a bill
    // every 2 s.
    void Build(int maxLevel) {
        using ModelTest::Row;
        // Row is filled by position: type, id, level, unlock stage, condition type and its three
        // parameters, then item type, pile size, speed, and the first wanted item with its
        // quantity. The money row of level 1 thus makes item 1 into a pile of 30 every 2 s.
        table = ModelTest::GimmickTable({Row{2, 1, 0}, Row{2, 1, 1, 0, 0, 0, 0, 0, 1, 30, 2.f}});
        for (int level = 0; level <= maxLevel; ++level)
            table->param.push_back(Row{4, 1, level, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3}.Param());
        model = std::make_shared<GimmickModel>(table, 1, GimmickType::RunningMachine, 1, 0);
        machine = Place<GimmickRunningMachineController>("Test/Running/Machine");
        ASSERT_NE(machine, nullptr);
        machine->Initialize(model);
    }

    // Runner k belongs at child Pk of the template, counted from 0, and the import point stands at
    // the place after the last runner's.
    Vector3 PlaceOf(int k) const { return machine->transform()->Find("P" + std::to_string(k))->position(); }
    Vector3 ImportAt() const { return machine->ItemImport()->transform()->position(); }
    // Also true for an empty list, so it says something only once the machine has a runner.
    bool AllRunning() const {
        for (auto* p : machine->PesronList())
            if (!p->IsActive()) return false;
        return true;
    }

    std::shared_ptr<GimmickMaster> table;
    std::shared_ptr<GimmickModel> model;
    GimmickRunningMachineController* machine = nullptr;
};

TEST_F(RunningMachineTest, EveryLevelBringsARunnerAndTheImportPointMovesOn) {
    struct Case {
        int maxLevel;
        int importPlace;  // where the import point stands after two level-ups
    };
    // After two level-ups the machine is at level 2. With rows up to 3 the import point goes on to
    // P3; with rows up to 2 that is the highest level, and it stays on P2, where the third runner
    // arrives.
    for (const Case c : {Case{3, 3}, Case{2, 2}}) {
        SCOPED_TRACE(c.maxLevel);
        Build(c.maxLevel);
        ASSERT_EQ(machine->PesronList().size(), 1u) << "the unlocked machine gets its first runner at once";
        EXPECT_EQ(ImportAt(), PlaceOf(1));
        model->Levelup();
        rt.Step(kFrame);
        EXPECT_EQ(ImportAt(), PlaceOf(2));
        model->Levelup();
        rt.Step(kFrame);
        EXPECT_EQ(model->IsLevelMax(), c.maxLevel == 2);
        EXPECT_EQ(ImportAt(), PlaceOf(c.importPlace)) << "no next place once the machine is at its highest level";
        ASSERT_EQ(machine->PesronList().size(), 3u);
        ASSERT_TRUE(StepUntil([&] { return AllRunning(); }, 10.f));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(machine->PesronList()[k]->transform()->position(), PlaceOf(k)) << k;
        // The frame after Destroy() lets the removal go through before the next case places its
        // own machine.
        Engine::Destroy(machine->gameObject());
        rt.Step(kFrame);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(RunningMachineTest, ALockedMachineHasNoRunnerUntilItOpens) {
    using ModelTest::Row;
    // Opens when money gimmick 1 reaches level 1.
    table = ModelTest::GimmickTable({Row{2, 1, 0}, Row{2, 1, 1}, Row{4, 1, 0, 0, 1, 2, 1, 1, 0, 0, 0, 1, 3}, Row{4, 1, 1}});
    model = std::make_shared<GimmickModel>(table, 1, GimmickType::RunningMachine, 1, 0);
    machine = Place<GimmickRunningMachineController>("Test/Running/Machine");
    machine->Initialize(model);
    rt.StepSeconds(1.f, kFrame);
    EXPECT_FALSE(machine->gameObject()->activeSelf());
    EXPECT_TRUE(machine->PesronList().empty());

    // Only the model is needed: the unlock check reads type, id and level from the list, not a
    // scene object.
    auto money = std::make_shared<GimmickModel>(table, 1, GimmickType::Money, 1, 1);
    model->CheckUnlock(std::vector<std::shared_ptr<GimmickModel>>{money});
    rt.Step(kFrame);
    EXPECT_TRUE(machine->gameObject()->activeSelf());
    EXPECT_EQ(machine->PesronList().size(), 1u);
    rt.StepSeconds(1.f, kFrame);
    // Opening must add the first runner once, not again on later frames.
    EXPECT_EQ(machine->PesronList().size(), 1u);
}

// Runners walk in at 2 units per second: 4 units to place 0, about 4.5 to place 1.
TEST_F(RunningMachineTest, OnlyRunnersOnTheirTreadmillsShortenTheMoneyInterval) {
    Build(3);
    auto money = std::make_shared<GimmickModel>(table, 1, GimmickType::Money, 1, 1);
    // The money model is linked to the machine's model, so the runners' effect arrives without the
    // two controllers knowing each other.
    money->SetObserveGimmick({model});
    auto* moneyGimmick = Engine::GameObject::Create("Money")->AddComponent<GimmickMoneyController>();
    moneyGimmick->Initialize(money);

    rt.Step(kFrame);
    EXPECT_FLOAT_EQ(model->SpeedOffset(), 0.f) << "a runner walking in does not count";
    EXPECT_FLOAT_EQ(machine->Anime()->speed(), 0.f) << "the machine stands still without runners";
    ASSERT_TRUE(StepUntil([&] { return AllRunning(); }, 3.f));
    rt.Step(kFrame);
    EXPECT_FLOAT_EQ(model->SpeedOffset(), 0.5f);
    EXPECT_FLOAT_EQ(machine->Anime()->speed(), 1.f);

    model->Levelup();
    // At 2 units per second the second runner has covered 2 of about 4.5 units, so only the first
    // one counts.
    rt.StepSeconds(1.f, kFrame);
    EXPECT_FLOAT_EQ(model->SpeedOffset(), 0.5f);
    ASSERT_TRUE(StepUntil([&] { return AllRunning(); }, 3.f));
    rt.Step(kFrame);
    EXPECT_FLOAT_EQ(model->SpeedOffset(), 1.f);
    EXPECT_FLOAT_EQ(money->SpeedOffset(), 1.f);
    EXPECT_FLOAT_EQ(money->ProduceInterval(), 1.f) << "2 s less the two runners' 0.5 s";
}

TEST_F(RunningMachineTest, AMachineWithoutAConfigurationEntryGivesNoBonus) {
    using ModelTest::Row;
    // Machine id 7 has rows in the table but no entry among the configured ids 1 and 2.
    table = ModelTest::GimmickTable({Row{4, 7, 0}, Row{4, 7, 1}});
    model = std::make_shared<GimmickModel>(table, 1, GimmickType::RunningMachine, 7, 0);
    machine = Place<GimmickRunningMachineController>("Test/Running/Machine");
    machine->Initialize(model);
    // The missing entry is logged once at setup and not again on each frame.
    EXPECT_EQ(errors.size(), 1u);
    ASSERT_TRUE(StepUntil([&] { return AllRunning(); }, 3.f));
    rt.Step(kFrame);
    EXPECT_FLOAT_EQ(model->SpeedOffset(), 0.f);
    // Only the bonus is lost; the runner still arrives and the machine still moves.
    EXPECT_FLOAT_EQ(machine->Anime()->speed(), 1.f);
}

}  // namespace
