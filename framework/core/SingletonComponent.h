#pragma once
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/TypeName.h"

namespace QV {

// Base of scene components with one registered instance per type and runtime. The first component
// created registers itself; later ones neither replace it nor are destroyed. Derived classes that
// override Awake or OnDestroy call the base version first.
template <class T>
class SingletonComponent : public Engine::Component {
public:
    // The registered instance, or null; never creates one.
    static T* Instance() {
        Slot* slot = Engine::FindCurrentService<Slot>();
        return slot ? slot->instance.Get() : nullptr;
    }

    // Makes a persistent object named after the type with a T on it, unless one is registered.
    static T* CreateInstance() {
        if (T* existing = Instance()) return existing;
        Engine::GameObject* go = Engine::GameObject::Create(FullTypeName<T>());
        T* t = go->AddComponent<T>();
        auto& registered = Registered();
        if (!registered.Get()) registered = t;
        Engine::DontDestroyOnLoad(go);
        return registered.Get();
    }

protected:
    void Awake() override {
        auto& registered = Registered();
        if (!registered.Get()) registered = static_cast<T*>(this);
    }
    void OnDestroy() override {
        Slot* slot = Engine::FindCurrentService<Slot>();
        if (slot && slot->instance.Get() == static_cast<T*>(this)) slot->instance = nullptr;
    }
    bool IsRegisteredInstance() const { return Instance() == static_cast<const T*>(this); }

private:
    struct Slot {
        Engine::Ref<T> instance;
    };
    static Engine::Ref<T>& Registered() { return Engine::CurrentService<Slot>().instance; }
};

}  // namespace QV
