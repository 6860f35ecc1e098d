#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/rx/Disposable.h"

namespace Engine {

class GameObject;
class Transform;
class Collider;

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

    // Trigger contacts of a collider on this object with another collider (physics module).
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}

    bool HasStarted() const { return started_; }
    bool HasAwoken() const { return awoken_; }

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Runtime;

    void RefreshActivation();
    void RunStart();

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledState_ = false;
    bool destroying_ = false;
    std::size_t registryIndex_ = static_cast<std::size_t>(-1);
    CompositeDisposable disposables_;
};

}  // namespace Engine
