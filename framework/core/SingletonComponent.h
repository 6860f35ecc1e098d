#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "framework/core/TypeName.h"

namespace QV {

// Base of scene components with one registered instance per type. The first component created
// registers itself; later ones neither replace it nor are destroyed. Derived classes that override
// Awake or OnDestroy call the base version first.
template <class T>
class SingletonComponent : public Engine::Component {
public:
    // The registered instance, or null; never creates one.
    static T* Instance() { return instance_.Get(); }

    // Makes a persistent object named after the type with a T on it, unless one is registered.
    static T* CreateInstance() {
        if (T* existing = instance_.Get()) return existing;
        Engine::GameObject* go = Engine::GameObject::Create(FullTypeName<T>());
        T* t = go->AddComponent<T>();
        if (!instance_.Get()) instance_ = t;
        Engine::DontDestroyOnLoad(go);
        return instance_.Get();
    }

protected:
    void Awake() override {
        if (!instance_.Get()) instance_ = static_cast<T*>(this);
    }
    void OnDestroy() override {
        if (instance_.Get() == static_cast<T*>(this)) instance_ = nullptr;
    }
    bool IsRegisteredInstance() const { return instance_.Get() == static_cast<const T*>(this); }

private:
    inline static Engine::Ref<T> instance_;
};

}  // namespace QV
