#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "tarn/engine/core/Object.h"
#include "tarn/engine/rx/Disposable.h"

namespace Engine {

class GameObject;
class Transform;
class Collider;
class Component;

namespace detail {
// A small number for each concrete component class, given when first asked for.
std::uint32_t KindOf(const std::type_info& type);
// The kind of T itself (the same number as a component whose class is exactly T).
template <class T>
std::uint32_t KindId() {
    static const std::uint32_t id = KindOf(typeid(T));
    return id;
}
}  // namespace detail

// `dynamic_cast<T*>(c)` for components, answered from a table by the component's kind: a cast
// through the class hierarchy compares type names, and the lookups run for every component of
// every object each frame. The first cast of each kind to each T is a real one.
template <class T>
T* ComponentCast(Component* c);

// A behaviour attached to a GameObject. The runtime calls the hooks below; a hook runs only while
// the component is enabled and its object is active in the hierarchy, except Awake (once, when the
// object is first active) and OnDestroy (once, when destroyed, if Awake ran).
class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled, on an object that is active in the hierarchy, and awake.
    bool isActiveAndEnabled() const { return enabledState_; }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Keeps a subscription until this component is destroyed.
    void AddDisposable(const Disposable& d) { disposables_.Add(d); }

    bool HasStarted() const { return started_; }
    bool HasAwoken() const { return awoken_; }
    // Being destroyed now (its OnDestroy may be running): lookups no longer find it.
    bool IsBeingDestroyed() const { return destroying_; }

    // The kind of this component's class (see ComponentCast); `Is<T>` is true for exactly T.
    std::uint32_t Kind() const {
        if (kind_ == 0) kind_ = detail::KindOf(typeid(*this));
        return kind_;
    }
    template <class T>
    bool Is() const { return Kind() == detail::KindId<T>(); }

    // Which components of an object hear its events (enabled and active, on an object that is
    // active and not about to go, with the hook in their class) changes seldom: each change of
    // one of these takes a number from one clock, so that a choice worked out at a reading stays
    // right while the clock still shows it.
    static std::uint64_t ActivationClockReading() { return activationClock_.load(std::memory_order_relaxed); }

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // A child was attached to, detached from or moved among the children of this object (sent to
    // every live component of the parent, enabled or not), so that layout can follow.
    virtual void OnTransformChildrenChanged() {}

private:
    friend class GameObject;
    friend class Runtime;
    friend class Transform;
    friend class PhysicsWorld;

    // Trigger contacts of a collider on this object with another collider (physics module): a
    // class overrides the ones it wants. The defaults are reached only by a class without its
    // own: they note that the class lacks the hook, so that contacts skip it from then on.
    virtual void OnTriggerEnter(Collider& other);
    virtual void OnTriggerStay(Collider& other);
    virtual void OnTriggerExit(Collider& other);
    enum class TriggerHook : std::uint8_t { Enter = 1, Stay = 2, Exit = 4 };
    // Learnt per component, which costs each one call of a default it lacks and no lookup after.
    bool LacksTriggerHook(TriggerHook hook) const { return (lacksTrigger_ & static_cast<std::uint8_t>(hook)) != 0; }
    void NoteLacks(TriggerHook hook) {
        lacksTrigger_ |= static_cast<std::uint8_t>(hook);
        ActivationChanged();
    }
    static inline std::atomic<std::uint64_t> activationClock_{0};
    static void ActivationChanged() { activationClock_.fetch_add(1, std::memory_order_relaxed); }

    // The runtime visits a component in a phase only while it may have work there. These default
    // hooks are reached only by a class that does not override them: they take the component out
    // of that phase's list for good. They are private so that no override can call them.
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();

    void RefreshActivation();
    void RunStart();

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledState_ = false;
    bool destroying_ = false;
    std::uint8_t lacksTrigger_ = 0;
    mutable std::uint32_t kind_ = 0;
    std::size_t registryIndex_ = static_cast<std::size_t>(-1);
    // Creation order, and the place in each of the runtime's phase lists (see Runtime::PhaseList).
    std::uint64_t order_ = 0;
    std::uint32_t phaseSlot_[4] = {kNoSlot, kNoSlot, kNoSlot, kNoSlot};
    static constexpr std::uint32_t kNoSlot = 0xffffffffu;
    CompositeDisposable disposables_;
};

template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        // Per thread, so that runtimes on other threads need no lock; each entry is the offset of
        // the T inside a component of that kind, or kNot.
        static thread_local std::vector<std::ptrdiff_t> offsets;
        constexpr std::ptrdiff_t kUnknown = PTRDIFF_MIN, kNot = PTRDIFF_MIN + 1;
        const std::uint32_t kind = c->Kind();
        if (kind >= offsets.size()) offsets.resize(kind + 16, kUnknown);
        std::ptrdiff_t& off = offsets[kind];
        if (off == kUnknown) {
            T* t = dynamic_cast<T*>(c);
            off = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : kNot;
        }
        if (off == kNot) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + off);
    }
}

}  // namespace Engine
