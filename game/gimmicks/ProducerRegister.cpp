/*
 * Chains the animation, physics and gimmick-kind registrations into one call, engine parts first
 * and gimmick kinds last.
 */
#include "tarn/game/gimmicks/ProducerRegister.h"

#include "tarn/engine/anim/Register.h"
#include "tarn/engine/physics/Register.h"
#include "tarn/game/gimmicks/GimmickKinds.h"

namespace Tarn {

void RegisterProducerComponents() {
    Engine::RegisterAnimComponents();
    Engine::RegisterPhysicsComponents();
    GimmickKinds::RegisterComponents();
}

}  // namespace Tarn
