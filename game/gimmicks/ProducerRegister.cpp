/*
 * Enters the producer gimmicks in the content registry by name, after the engine's own animation
 * and physics components, through one call that keeps no state of its own.
 */
#include "game/gimmicks/ProducerRegister.h"

#include "engine/anim/Register.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/physics/Register.h"
#include "game/gimmicks/GimmickGoldController.h"
#include "game/gimmicks/GimmickRunningMachineController.h"
#include "game/gimmicks/GoldWorkerController.h"
#include "game/gimmicks/HelicopterController.h"
#include "game/gimmicks/RunningPersonController.h"

namespace Tarn {

void RegisterProducerComponents() {
    Engine::RegisterAnimComponents();
    Engine::RegisterPhysicsComponents();
    auto& r = Engine::ComponentRegistry::Instance();
    // Each string is the name its class is registered under; renaming a class does not change the
    // registered name unless the string is edited too.
    r.Register<GimmickGoldController>("GimmickGoldController");
    r.Register<GoldWorkerController>("GoldWorkerController");
    r.Register<HelicopterController>("HelicopterController");
    r.Register<GimmickRunningMachineController>("GimmickRunningMachineController");
    r.Register<RunningPersonController>("RunningPersonController");
}

}  // namespace Tarn
