/*
 * Keeps non-owning lists of virtual cameras and brains and walks them once per frame. Camera
 * states are updated before any brain runs, so a brain reads poses of the current frame.
 */
#include "tarn/engine/render/CameraRig.h"

#include <algorithm>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/render/CameraBrain.h"
#include "tarn/engine/render/VirtualCamera.h"

namespace Engine {

CameraRig& CameraRig::Of(Runtime& rt) {
    auto& rig = rt.Service<CameraRig>();
    // Only the first call registers the step. The lambda holds the rig by reference, so the rig
    // must keep its address while the system exists.
    if (!rig.runtime_) {
        rig.runtime_ = &rt;
        rig.systemId_ = rt.AddSystem(FramePhase::LateUpdate, kOrder, [&rig] { rig.Step(); });
    }
    return rig;
}

void CameraRig::Add(VirtualCamera* v) {
    if (std::find(cameras_.begin(), cameras_.end(), v) == cameras_.end()) cameras_.push_back(v);
}
void CameraRig::Remove(VirtualCamera* v) { std::erase(cameras_, v); }
void CameraRig::Add(CameraBrain* b) {
    if (std::find(brains_.begin(), brains_.end(), b) == brains_.end()) brains_.push_back(b);
}
void CameraRig::Remove(CameraBrain* b) { std::erase(brains_, b); }

void CameraRig::Step() {
    // Copies: a camera's hooks may enable or disable others while this runs.
    auto cams = cameras_;
    float dt = Time::deltaTime();
    // The copy may still name a camera removed during this loop, hence the lookup in the live
    // list.
    for (VirtualCamera* v : cams)
        if (std::find(cameras_.begin(), cameras_.end(), v) != cameras_.end()) v->UpdateState(dt);
    auto brains = brains_;
    for (CameraBrain* b : brains) {
        if (std::find(brains_.begin(), brains_.end(), b) == brains_.end()) continue;
        b->ManualUpdate(b->ignoreTimeScale() ? Time::unscaledDeltaTime() : dt);
    }
}

}  // namespace Engine
