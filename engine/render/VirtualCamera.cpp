/*
 * Eases a camera object's own transform towards a pose worked out from a follow target and a
 * look-at target. Enabling it registers it with the rig and arms a snap, so the first UpdateState
 * jumps to the pose and later ones ease.
 */
#include "tarn/engine/render/VirtualCamera.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/CameraRig.h"

namespace Engine {

namespace {
// Fraction of a gap closed in dt when `time` closes 99 % of it; frame-rate independent.
float DampFactor(float time, float dt) {
    if (time <= 0.f || dt <= 0.f) return time <= 0.f ? 1.f : 0.f;
    // 4.60517 is ln 100, so dt equal to time leaves 1/100 of the gap. With time 0.3 and dt 0.15
    // the result is about 0.9.
    return 1.f - std::exp(-4.60517f * dt / time);
}
}  // namespace

void VirtualCamera::OnEnable() {
    auto& rig = CameraRig::Of(Runtime::Current());
    activation_ = rig.NextActivationStamp();
    snap_ = true;
    rig.Add(this);
}

void VirtualCamera::OnDisable() {
    if (auto* rig = Runtime::Current().FindService<CameraRig>()) rig->Remove(this);
}

void VirtualCamera::SetFollow(Transform* t) {
    // Gaining a target after having none jumps to it; changing from one target to another eases. A
    // pending snap is kept.
    if (t != follow_.Get()) snap_ = snap_ || !follow_;
    follow_ = t;
}

void VirtualCamera::SetLookAt(Transform* t) { lookAt_ = t; }

Vector3 VirtualCamera::statePosition() const { return transform()->position(); }
Quaternion VirtualCamera::stateRotation() const { return transform()->rotation(); }

void VirtualCamera::UpdateState(float dt) {
    Transform* t = transform();
    Vector3 pos = t->position();
    if (Transform* f = follow_.Get()) {
        Vector3 offset = offsetSpace_ == FollowOffsetSpace::Target ? f->rotation() * followOffset_ : followOffset_;
        Vector3 desired = f->position() + offset;
        pos = snap_ ? desired : pos + (desired - pos) * DampFactor(followDamping_, dt);
    }
    Quaternion rot = t->rotation();
    if (Transform* l = lookAt_.Get()) {
        Vector3 dir = l->position() + lookAtOffset_ - pos;
        // A target at the camera's own position gives no direction, so the rotation stays.
        if (glm::dot(dir, dir) > 1e-10f) {
            Quaternion desired = LookRotation(dir);
            rot = snap_ ? desired : glm::slerp(rot, desired, DampFactor(lookAtDamping_, dt));
        }
    }
    t->SetPosition(pos);
    t->SetRotation(rot);
    snap_ = false;
}

}  // namespace Engine
