/*
 * Puts four physics component types into the shared component registry, each under a string that
 * matches its class name, so that they can be looked up by name.
 */
#include "tarn/engine/physics/Register.h"

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/physics/BoxCollider.h"
#include "tarn/engine/physics/CapsuleCollider.h"
#include "tarn/engine/physics/Rigidbody.h"
#include "tarn/engine/physics/SphereCollider.h"

namespace Engine {

void RegisterPhysicsComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<BoxCollider>("BoxCollider");
    r.Register<SphereCollider>("SphereCollider");
    r.Register<CapsuleCollider>("CapsuleCollider");
    r.Register<Rigidbody>("Rigidbody");
}

}  // namespace Engine
