/*
 * Moves a component through its life. SetEnabled ends in RefreshActivation, which compares the
 * wanted state with enabledState_ and fires Awake, OnEnable or OnDisable for the difference. The
 * default update and trigger hooks, reached when a class has none of its own, record that lack so
 * later calls can be skipped.
 */
#include "tarn/engine/core/Component.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine {

std::uint32_t detail::KindOf(const std::type_info& type) {
    static std::mutex m;
    static std::unordered_map<std::type_index, std::uint32_t> kinds;
    std::lock_guard lock(m);
    // The + 1 makes the first kind 1, since Component::Kind() takes 0 to mean not asked yet.
    auto [it, added] = kinds.try_emplace(std::type_index(type), static_cast<std::uint32_t>(kinds.size() + 1));
    return it->second;
}

void Component::Update() {
    if (auto* rt = Runtime::TryCurrent()) rt->LacksHook(this, Runtime::kUpdateList);
}
void Component::FixedUpdate() {
    if (auto* rt = Runtime::TryCurrent()) rt->LacksHook(this, Runtime::kFixedList);
}
void Component::LateUpdate() {
    if (auto* rt = Runtime::TryCurrent()) rt->LacksHook(this, Runtime::kLateList);
}

void Component::OnTriggerEnter(Collider&) { NoteLacks(TriggerHook::Enter); }
void Component::OnTriggerStay(Collider&) { NoteLacks(TriggerHook::Stay); }
void Component::OnTriggerExit(Collider&) { NoteLacks(TriggerHook::Exit); }

Component::~Component() {
    if (auto* rt = Runtime::TryCurrent()) rt->UnregisterComponent(this);
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    ActivationChanged();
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
        ActivationChanged();
        Awake();
        if (destroying_) return;
    }
    // enabled_ is read after Awake, so a component that disables itself there gets no OnEnable.
    bool want = active && enabled_ && awoken_;
    if (want && !enabledState_) {
        // Set before the hook: SetEnabled(false) inside OnEnable then finds the component enabled
        // and runs OnDisable.
        enabledState_ = true;
        ActivationChanged();
        if (rt) rt->EnterPhases(this);
        OnEnable();
    } else if (!want && enabledState_) {
        enabledState_ = false;
        ActivationChanged();
        if (rt) rt->LeavePhases(this);
        OnDisable();
    }
}

void Component::RunStart() {
    if (started_) return;
    // Set first, so a nested call cannot run Start twice.
    started_ = true;
    Start();
}

}  // namespace Engine
