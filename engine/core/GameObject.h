#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"

namespace Engine {

class Scene;
class Transform;

// A node of the scene tree. It always has a Transform (its first component). Roots are owned by
// their scene, children by their parent's Transform, components by their object.
class GameObject final : public Object {
public:
    // Makes an object under `parent`, or a root of the active scene.
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    ~GameObject() override;

    Transform* transform() const { return transform_; }
    Scene* scene() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);

    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::unique_ptr<T>(new T(std::forward<A>(args)...));
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Takes ownership of a component made elsewhere (used by the content loader's registry).
    Component* AddComponentInstance(std::unique_ptr<Component> c) { Component* raw = c.get(); Attach(std::move(c)); return raw; }

    template <class T> T* GetComponent() const {
        for (auto& c : components_) {
            if (c->destroying_) continue;
            if (auto* t = ComponentCast<T>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_) {
            if (c->destroying_) continue;
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        }
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    bool IsPendingDestroy() const { return pendingDestroy_; }

    // Where the UI keeps this object's RectTransform once found (it asks for it on every object,
    // every frame); forgotten whenever a component is added or removed.
    struct RectSlot {
        Component* rect = nullptr;
        bool known = false;
    };
    RectSlot& rectSlot() const { return rectSlot_; }

private:
    friend class Transform;
    friend class Runtime;
    friend class Scene;
    GameObject();
    void Attach(std::unique_ptr<Component> c);
    void PropagateActivation();
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool first) const;

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;  // set for roots; children ask their root
    bool activeSelf_ = true;
    bool pendingDestroy_ = false;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    mutable RectSlot rectSlot_;
};

// Destroys an object or component at the end of the frame (at once when no frame is running).
void Destroy(Object* obj);
inline void Destroy(GameObject* obj) { Destroy(static_cast<Object*>(obj)); }
// Destroys at once. Only for teardown and tools; game code uses Destroy.
void DestroyImmediate(Object* obj);
// Moves a root object (or the root of the given object) into the persistent scene.
void DontDestroyOnLoad(GameObject* obj);

}  // namespace Engine

#include "tarn/engine/core/Transform.h"

namespace Engine {

inline Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInParent(bool inc) const { return gameObject_->GetComponentInParent<T>(inc); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return gameObject_->GetComponentInChildren<T>(inc); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
    return gameObject_->GetComponentsInChildren<T>(inc);
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool first) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_) {
        if (c->destroying_) continue;
        if (auto* t = ComponentCast<T>(c.get())) {
            out.push_back(t);
            if (first) return;
        }
    }
    for (int i = 0; i < transform_->childCount(); ++i) {
        transform_->GetChild(i)->gameObject()->CollectInChildren<T>(out, includeInactive, first);
        if (first && !out.empty()) return;
    }
}
template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}
template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive, false);
    return out;
}
template <class T> T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (!includeInactive && !go->activeInHierarchy()) continue;
        if (auto* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
}

}  // namespace Engine
