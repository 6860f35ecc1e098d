#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace Engine {

Component::~Component() {
    if (auto* rt = Runtime::TryCurrent()) rt->UnregisterComponent(this);
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    RefreshActivation();
}

void Component::RefreshActivation() {
    if (destroying_ || !gameObject_) return;
    auto* rt = Runtime::TryCurrent();
    if (rt && rt->Constructing()) {
        rt->DeferActivation(this);
        return;
    }
    bool active = gameObject_->activeInHierarchy();
    if (active && !awoken_) {
        awoken_ = true;
        Awake();
        if (destroying_) return;
    }
    bool want = active && enabled_ && awoken_;
    if (want && !enabledState_) {
        enabledState_ = true;
        OnEnable();
    } else if (!want && enabledState_) {
        enabledState_ = false;
        OnDisable();
    }
}

void Component::RunStart() {
    if (started_) return;
    started_ = true;
    Start();
}

}  // namespace Engine
