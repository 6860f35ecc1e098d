/*
 * Connects colliders and rigidbodies to the physics world and builds world shapes. Enabling adds a
 * component to the current world and disabling removes it. Shapes are computed afresh from the
 * transform's matrix on each call, so they follow any move.
 */
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/physics/BoxCollider.h"
#include "tarn/engine/physics/CapsuleCollider.h"
#include "tarn/engine/physics/PhysicsWorld.h"
#include "tarn/engine/physics/Rigidbody.h"
#include "tarn/engine/physics/ShapeOverlap.h"
#include "tarn/engine/physics/SphereCollider.h"

namespace Engine {

Collider::~Collider() {
    // -1 is the index a collider starts with, so one that was never filed has nothing to forget.
    if (world_ && worldIndex_ != static_cast<std::size_t>(-1)) world_->Forget(this);
}

void Collider::OnEnable() {
    // The world is remembered, so OnDisable and the destructor address the one joined here; it may
    // be null.
    world_ = PhysicsWorld::TryCurrent();
    if (world_) world_->Add(this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(this);
}

Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(true); }

WorldShape BoxCollider::ComputeWorldShape() const {
    return MakeBoxShape(transform()->localToWorldMatrix(), center_, size_);
}

WorldShape SphereCollider::ComputeWorldShape() const {
    return MakeSphereShape(transform()->localToWorldMatrix(), center_, radius_);
}

WorldShape CapsuleCollider::ComputeWorldShape() const {
    return MakeCapsuleShape(transform()->localToWorldMatrix(), center_, radius_, height_, direction_);
}

Vector3 Rigidbody::position() const { return transform()->position(); }
void Rigidbody::SetPosition(const Vector3& p) { transform()->SetPosition(p); }

void Rigidbody::OnEnable() {
    // Looks the world up anew each time instead of keeping a pointer.
    if (auto* w = PhysicsWorld::TryCurrent()) w->Add(this);
}

void Rigidbody::OnDisable() {
    if (auto* w = PhysicsWorld::TryCurrent()) w->Remove(this);
}

}  // namespace Engine
