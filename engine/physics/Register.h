#pragma once

namespace Engine {

// Registers BoxCollider, SphereCollider, CapsuleCollider and Rigidbody with the component registry.
void RegisterPhysicsComponents();

}  // namespace Engine
