#include "tarn/engine/render/CameraBrain.h"

#include <algorithm>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/CameraRig.h"
#include "tarn/engine/render/VirtualCamera.h"

namespace Engine {

namespace {
// Durations are sums of frame steps; a blend of 1 s at 60 fps must end on its 60th frame even
// though sixty float steps add up to a hair less than 1.
constexpr float kEndTolerance = 1e-4f;
}

void CameraBrain::OnEnable() {
    // Listed until destroyed rather than until disabled: a brain switched off keeps its state
    // and resumes where it was.
    CameraRig::Of(Runtime::Current()).Add(this);
}

void CameraBrain::OnDestroy() {
    if (auto* rt = Runtime::TryCurrent())
        if (auto* rig = rt->FindService<CameraRig>()) rig->Remove(this);
}

float CameraBrain::Ease(CameraBlendStyle style, float t) {
    t = Mathf::Clamp01(t);
    switch (style) {
        case CameraBlendStyle::Cut: return 1.f;
        case CameraBlendStyle::Linear: return t;
        case CameraBlendStyle::EaseIn: return t * t;
        case CameraBlendStyle::EaseOut: return 1.f - (1.f - t) * (1.f - t);
        case CameraBlendStyle::EaseInOut: return t * t * (3.f - 2.f * t);
    }
    return t;
}

float CameraBrain::blendProgress() const {
    if (!blending_ || duration_ <= 0.f) return 1.f;
    return Mathf::Clamp01(elapsed_ / duration_);
}

CameraBrain::Pose CameraBrain::PoseOf(const VirtualCamera& v) {
    return {v.statePosition(), v.stateRotation(), v.fieldOfView()};
}

void CameraBrain::Apply(const Pose& p) {
    shown_ = p;
    hasShown_ = true;
    transform()->SetPosition(p.position);
    transform()->SetRotation(p.rotation);
    if (auto* cam = GetComponent<Camera>()) cam->SetFieldOfView(p.fieldOfView);
}

void CameraBrain::ManualUpdate(float dt) {
    if (!isActiveAndEnabled()) return;
    auto& rig = CameraRig::Of(Runtime::Current());
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : rig.virtualCameras()) {
        if (!v->isActiveAndEnabled()) continue;
        if (!best || v->priority() > best->priority() ||
            (v->priority() == best->priority() && v->activationStamp() > best->activationStamp()))
            best = v;
    }
    if (!best) {
        active_.Reset();
        blending_ = false;
        return;
    }
    VirtualCamera* previous = active_.Get();
    if (best != previous) {
        if (!hasShown_ || blendStyle_ == CameraBlendStyle::Cut || blendTime_ <= 0.f) {
            blending_ = false;
        } else {
            // From what is on screen now, which may itself be part-way through a blend.
            from_ = shown_;
            blending_ = true;
            elapsed_ = 0.f;
            duration_ = blendTime_;
            style_ = blendStyle_;
        }
        active_ = best;
        cameraActivated.Invoke(best, previous);
    }
    Pose target = PoseOf(*best);
    if (!blending_) {
        Apply(target);
        return;
    }
    elapsed_ += std::max(0.f, dt);
    if (elapsed_ >= duration_ - kEndTolerance) {
        blending_ = false;
        Apply(target);
        return;
    }
    float k = Ease(style_, elapsed_ / duration_);
    Pose p;
    p.position = from_.position + (target.position - from_.position) * k;
    p.rotation = glm::slerp(from_.rotation, target.rotation, k);
    p.fieldOfView = Mathf::LerpUnclamped(from_.fieldOfView, target.fieldOfView, k);
    Apply(p);
}

}  // namespace Engine
