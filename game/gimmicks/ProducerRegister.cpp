#include "game/gimmicks/ProducerRegister.h"

#include "engine/anim/Register.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/physics/Register.h"
#include "game/gimmicks/HelicopterController.h"
#include "game/gimmicks/RunningPersonController.h"

namespace Tarn {

void RegisterProducerComponents() {
    Engine::RegisterAnimComponents();
    Engine::RegisterPhysicsComponents();
    auto& r = Engine::ComponentRegistry::Instance();
    r.Register<HelicopterController>("HelicopterController");
    r.Register<RunningPersonController>("RunningPersonController");
}

}  // namespace Tarn
