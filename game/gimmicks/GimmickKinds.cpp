// The game's own gimmick kinds: the one place that says what sets each apart.
#include "tarn/game/gimmicks/GimmickKinds.h"

#include "tarn/game/gimmicks/GimmickGoalController.h"
#include "tarn/game/gimmicks/GimmickGoldController.h"
#include "tarn/game/gimmicks/GimmickMoneyController.h"
#include "tarn/game/gimmicks/GimmickRunningMachineController.h"
#include "tarn/game/gimmicks/GoldWorkerController.h"
#include "tarn/game/gimmicks/HelicopterController.h"
#include "tarn/game/gimmicks/RunningPersonController.h"

namespace Tarn {

namespace {
constexpr std::int32_t kBill = 1, kGold = 2;
}

// Each block sets only the traits in which its kind differs, and the rest keep GimmickKind's
// defaults. GimmickKindOf then fills in type, name and registerComponents itself, so setting those
// here would have no effect.
void detail::AddBuiltInGimmickKinds() {
    GimmickKind goal;
    // This trait makes GimmickModel ignore Levelup and never report the goal as locked.
    goal.isGoal = true;
    goal.label = "goal";
    goal.buildHeading = "DELIVER";
    GimmickKinds::Add(GimmickKindOf<GimmickGoalController>(GimmickType::Goal, "Goal", "GimmickGoalController", goal));

    GimmickKind money;
    money.label = "money installation";
    money.buildHeading = "BUILD CASH PRESS";
    money.pileItem = kBill;
    money.addsUpSpeedOffsets = true;
    GimmickKinds::Add(GimmickKindOf<GimmickMoneyController>(GimmickType::Money, "Money", "GimmickMoneyController", money));

    GimmickKind gold;
    gold.label = "gold mine";
    gold.buildHeading = "BUILD GOLD MINE";
    gold.pileItem = kGold;
    // With this set, GimmickModel builds a bill import from level 1 on, which the gold controller
    // waits on before each flight.
    gold.hasEnergyImport = true;
    // The extra callback runs inside registerComponents, after the controller's own registration,
    // and covers the components that only the mine uses.
    GimmickKinds::Add(GimmickKindOf<GimmickGoldController>(GimmickType::Gold, "Gold", "GimmickGoldController", gold, [] {
        auto& r = Engine::ComponentRegistry::Instance();
        r.Register<GoldWorkerController>("GoldWorkerController");
        r.Register<HelicopterController>("HelicopterController");
    }));

    GimmickKind machine;
    machine.label = "running machine";
    machine.buildHeading = "BUILD TREADMILL";
    machine.givesSpeedOffset = true;
    GimmickKinds::Add(GimmickKindOf<GimmickRunningMachineController>(
        GimmickType::RunningMachine, "RunningMachine", "GimmickRunningMachineController", machine,
        [] { Engine::ComponentRegistry::Instance().Register<RunningPersonController>("RunningPersonController"); }));
}

}  // namespace Tarn
