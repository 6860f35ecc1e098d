#include "tarn/game/gimmicks/ProducerRegister.h"

#include "tarn/engine/anim/Register.h"
#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/physics/Register.h"
#include "tarn/game/gimmicks/GimmickGoldController.h"
#include "tarn/game/gimmicks/GimmickRunningMachineController.h"
#include "tarn/game/gimmicks/GoldWorkerController.h"
#include "tarn/game/gimmicks/HelicopterController.h"
#include "tarn/game/gimmicks/RunningPersonController.h"

namespace Tarn {

void RegisterProducerComponents() {
    Engine::RegisterAnimComponents();
    Engine::RegisterPhysicsComponents();
    auto& r = Engine::ComponentRegistry::Instance();
    r.Register<GimmickGoldController>("GimmickGoldController");
    r.Register<GoldWorkerController>("GoldWorkerController");
    r.Register<HelicopterController>("HelicopterController");
    r.Register<GimmickRunningMachineController>("GimmickRunningMachineController");
    r.Register<RunningPersonController>("RunningPersonController");
}

}  // namespace Tarn
