/*
 * Builds objects, links them into the hierarchy and spreads activation through it. Ownership runs
 * downward: a scene owns its roots, a transform owns its child objects, and an object owns its
 * components, the Transform being the first. Create links an object before refreshing it, and
 * SetActive walks the subtree so that each component's RefreshActivation can fire its hooks.
 * Destruction is handed to the runtime, either queued or at once.
 */
#include "tarn/engine/core/GameObject.h"

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine {

GameObject::GameObject() {
    auto t = std::unique_ptr<Transform>(new Transform());
    transform_ = t.get();
    t->gameObject_ = this;
    t->SetName("Transform");
    components_.push_back(std::move(t));
    if (auto* rt = Runtime::TryCurrent()) rt->RegisterComponent(transform_);
}

GameObject::~GameObject() {
    // Children first, then own components; the transform's children vector owns the children.
    transform_->children_.clear();
    // transform_ points into this list, so it must not be used afterwards.
    components_.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    auto& rt = Runtime::Current();
    auto go = std::unique_ptr<GameObject>(new GameObject());
    go->SetName(std::move(name));
    GameObject* raw = go.get();
    if (parent) {
        parent->AttachChild(std::move(go));
    } else {
        Scene* scene = rt.ActiveScene();
        if (!scene) scene = &rt.PersistentScene();
        raw->scene_ = scene;
        scene->roots_.push_back(std::move(go));
    }
    // Waits until the object is linked, because activeInHierarchy walks the parents: under an
    // inactive parent the new object must stay asleep.
    raw->transform_->RefreshActivation();
    if (parent) parent->ChildrenChanged();
    return raw;
}

Scene* GameObject::scene() const {
    const GameObject* top = this;
    while (top->transform_->parent_) top = top->transform_->parent_->gameObject();
    // Create sets scene_ on roots only, so a child's scene is found by climbing to the top.
    return top->scene_;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent_) {
        if (!t->gameObject()->activeSelf_) return false;
    }
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    PropagateActivation();
}

void GameObject::PropagateActivation() {
    Component::ActivationChanged();
    // Components may add or remove components of this object from their hooks: walk a snapshot.
    std::vector<Ref<Component>> snapshot;
    snapshot.reserve(components_.size());
    for (auto& c : components_) snapshot.emplace_back(c.get());
    for (auto& c : snapshot) {
        if (auto* p = c.Get()) p->RefreshActivation();
    }
    std::vector<Ref<GameObject>> children;
    for (auto& ch : transform_->children_) children.emplace_back(ch.get());
    for (auto& ch : children) {
        // A child switched off itself is inactive whatever its ancestors do, so its subtree has
        // nothing to update.
        if (auto* g = ch.Get(); g && g->activeSelf_) g->PropagateActivation();
    }
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    if (raw->Name().empty()) raw->SetName(Name());
    components_.push_back(std::move(c));
    Component::ActivationChanged();
    rectSlot_ = {};
    if (auto* rt = Runtime::TryCurrent()) rt->RegisterComponent(raw);
    // Comes last because it may run Awake and OnEnable, which can then find the component attached
    // and registered.
    raw->RefreshActivation();
}

void Destroy(Object* obj) {
    if (!obj) return;
    // Without a current runtime nothing is queued and the object stays.
    if (auto* rt = Runtime::TryCurrent()) rt->QueueDestroy(obj);
}

void DestroyImmediate(Object* obj) {
    if (!obj) return;
    if (auto* rt = Runtime::TryCurrent()) rt->DestroyNow(obj);
}

void DontDestroyOnLoad(GameObject* obj) {
    if (obj) Runtime::Current().MakePersistent(obj);
}

}  // namespace Engine
