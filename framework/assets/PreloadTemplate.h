#pragma once
#include <string>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Math.h"
#include "tarn/framework/assets/ObjectCopy.h"
#include "tarn/framework/core/TypeName.h"

namespace QV {

// A pool of copies of this component's object: copies are made ahead of time, handed out, and
// given back for reuse instead of being made and destroyed. T is the concrete component class
// itself (class Coin : public PreloadTemplate<Coin>); it must be registered with the component
// registry so that copies carry it and its fields.
template <class T>
class PreloadTemplate : public Engine::Component {
public:
    struct InstanceStatus {
        Engine::Ref<T> instance;
        bool isUsing = false;
        InstanceStatus(T* instance, bool isUsing) : instance(instance), isUsing(isUsing) {
            if (instance) instance->gameObject()->SetActive(isUsing);
        }
        // Destroys the copy's object if it still exists.
        void Unload() {
            if (T* t = instance.Get()) Engine::Destroy(t->gameObject());
            instance = nullptr;
        }
    };

    // `num` copies under `trans` (keeping their world placement), in use or free.
    void Load(Engine::Transform* trans, int num, bool isUsing = false) {
        for (int i = 0; i < num; ++i) {
            T* copy = MakeCopy();
            if (!copy) return;
            copy->transform()->SetParent(trans, true);
            loadedLists.emplace_back(copy, isUsing);
        }
        parentObj = trans;
    }
    void Load(int num, bool isUsing = false) { Load(nullptr, num, isUsing); }
    void SetParentObj(Engine::Transform* trans) { parentObj = trans; }

    // A free copy (made now when none is free), active and in use.
    T* GetInstance() {
        for (;;) {
            auto it = std::find_if(loadedLists.begin(), loadedLists.end(), [](const InstanceStatus& s) { return !s.isUsing; });
            if (it == loadedLists.end()) break;
            if (!it->instance) {
                // Destroyed from outside: forget it.
                loadedLists.erase(it);
                continue;
            }
            it->instance->gameObject()->SetActive(true);
            it->isUsing = true;
            return it->instance.Get();
        }
        const std::size_t before = loadedLists.size();
        T* copy = MakeCopy();
        if (!copy) return nullptr;
        copy->gameObject()->SetName(FullTypeName<T>() + "(" + std::to_string(before) + ")");
        loadedLists.emplace_back(copy, true);
        return copy;
    }
    T* GetInstance(const Engine::Vector3& pos, const Engine::Quaternion& rot) {
        T* t = GetInstance();
        if (t) t->transform()->SetPositionAndRotation(pos, rot);
        return t;
    }
    T* GetInstance(Engine::Transform* trans, bool worldPositionStay = false) {
        T* t = GetInstance();
        if (t) t->transform()->SetParent(trans, worldPositionStay);
        return t;
    }

    // On a copy: gives it back to its template's pool. On the template: nothing.
    virtual void Release() {
        if (T* o = origin.Get()) o->Release(static_cast<T*>(this));
    }
    // Gives `target` back: parked inactive under the parent object. A target that is not in the
    // pool is left untouched.
    void Release(T* target) {
        if (T* o = origin.Get()) {
            o->Release(target);
            return;
        }
        auto it = std::find_if(loadedLists.begin(), loadedLists.end(), [target](const InstanceStatus& s) { return s.instance.Get() == target; });
        if (it == loadedLists.end() || !target) return;
        target->transform()->SetParent(parentObj.Get(), true);
        target->gameObject()->SetActive(false);
        it->isUsing = false;
    }
    // Destroys every pooled copy.
    void UnloadAll() {
        for (auto& s : loadedLists) s.Unload();
        loadedLists.clear();
    }

    T* Origin() const { return origin.Get(); }
    const std::vector<InstanceStatus>& LoadedLists() const { return loadedLists; }

protected:
    Engine::Ref<T> origin;
    std::vector<InstanceStatus> loadedLists;
    Engine::Ref<Engine::Transform> parentObj;

private:
    T* MakeCopy() {
        std::string error;
        Engine::GameObject* go = detail::CopyObject(*gameObject(), nullptr, error);
        T* copy = go ? go->GetComponent<T>() : nullptr;
        if (!copy) {
            if (go) Engine::DestroyImmediate(go);
            Engine::Log::ErrorF("{}: cannot copy the template: {}", gameObject()->Name(),
                                error.empty() ? "its component type is not registered" : error);
            return nullptr;
        }
        go->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
        copy->origin = static_cast<T*>(this);
        return copy;
    }
};

}  // namespace QV
