/*
 * Keeps each object's place relative to its parent and works out world values by walking the
 * parent links. A change stamps just the transform it was made on; descendants learn of it when a
 * world value is next read, because the read compares its kept stamp with the whole chain above.
 * Objects are owned by their parent's child list or by the scene's root list, so changing parent
 * or sibling order means moving a unique_ptr between or within those lists. The world setters
 * convert into the parent's space and store local values.
 */
#include "tarn/engine/core/Transform.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Scene.h"

namespace Engine {

Transform::~Transform() = default;

// Ancestors are checked too because a change does not notify the children. With a kept stamp of 5,
// a parent changed at 7 makes the value stale; a value stamped 8 holds. Stamp 0 has to fail first,
// or an unchanged chain (changedAt_ 0) would pass a value that was never computed.
bool Transform::UnchangedSince(std::uint64_t stamp) const {
    if (stamp == 0) return false;
    for (const Transform* t = this; t; t = t->parent_)
        if (t->changedAt_ > stamp) return false;
    return true;
}

// The stamp is taken after computing, so a later change gets a higher number and spoils the value.
// The reference points into the kept slot, which the next recompute overwrites; the callers here
// return copies.
template <class T, class F>
const T& Transform::KeptValue(Kept<T>& kept, F&& compute) const {
    if (!UnchangedSince(kept.stamp)) {
        kept.value = compute();
        kept.stamp = Tick();
    }
    return kept.value;
}

// Built as translate * rotate * scale, so a point is scaled first, then rotated, then moved, the
// same order as in TransformPoint.
Matrix4 Transform::localMatrix() const {
    Matrix4 m = glm::translate(Matrix4(1.f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    m = glm::scale(m, localScale_);
    return m;
}

Matrix4 Transform::localToWorldMatrix() const {
    return KeptValue(worldMatrix_, [this] {
        Matrix4 m = localMatrix();
        // Ancestors multiply from the left, giving root * ... * parent * local.
        for (const Transform* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
        return m;
    });
}

// Each step takes the point from one transform's space to its parent's, ending in world space.
// With scale 2, no rotation and position (5,0,0), local (1,0,0) becomes (7,0,0).
Vector3 Transform::TransformPoint(const Vector3& local) const {
    Vector3 p = local;
    for (const Transform* t = this; t; t = t->parent_) {
        p = t->localPosition_ + t->localRotation_ * (t->localScale_ * p);
    }
    return p;
}

// The recursion reaches the root first, so the outermost transform is undone first. In the example
// of TransformPoint, 7 - 5 = 2 and 2 / 2 = 1. An axis with scale 0 has no inverse and yields 0
// instead of infinity or NaN.
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = glm::inverse(localRotation_) * (p - localPosition_);
    auto safeDiv = [](float a, float b) { return b == 0.f ? 0.f : a / b; };
    return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

// The parent maps localPosition_, so this transform's own rotation and scale play no part in the
// result. A root needs no kept value.
Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    return KeptValue(worldPosition_, [this] { return parent_->TransformPoint(localPosition_); });
}

Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    return KeptValue(worldRotation_, [this] {
        Quaternion q = localRotation_;
        for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
        return q;
    });
}

// A plain product per axis that ignores rotations. Below a rotated parent with uneven scale it can
// differ from what the world matrix does to a shape.
Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    return KeptValue(worldScale_, [this] {
        Vector3 s = localScale_;
        for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
        return s;
    });
}

void Transform::SetPosition(const Vector3& world) {
    Assign(localPosition_, parent_ ? parent_->InverseTransformPoint(world) : world);
}

// World rotation is parent * local, so local is inverse(parent) * world. Normalizing keeps
// rounding errors from building up over repeated sets.
void Transform::SetRotation(const Quaternion& world) {
    Assign(localRotation_, glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world));
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    Vector3 dir = target - position();
    // The squared length is compared: a target closer than 1e-6 gives no usable direction, and the
    // rotation stays as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(LookRotation(dir, up));
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)]->transform();
}

// The index is found by a linear search of the list that owns the object. An object with neither
// parent nor scene reports 0.
int Transform::GetSiblingIndex() const {
    if (parent_) {
        for (int i = 0; i < parent_->childCount(); ++i)
            if (parent_->children_[static_cast<std::size_t>(i)].get() == gameObject()) return i;
        return 0;
    }
    Scene* s = gameObject()->scene();
    if (!s) return 0;
    for (std::size_t i = 0; i < s->roots_.size(); ++i)
        if (s->roots_[i].get() == gameObject()) return static_cast<int>(i);
    return 0;
}

// The index is the final place, clamped after the object is taken out. Moving A to 2 in A,B,C,D
// leaves B,C,D and then gives B,C,A,D. Roots have no parent to notify.
void Transform::SetSiblingIndex(int index) {
    auto move = [&](std::vector<std::unique_ptr<GameObject>>& v) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it->get() != gameObject()) continue;
            // Ownership leaves the slot first; erasing a slot that still owned the object would
            // delete it.
            auto owned = std::move(*it);
            v.erase(it);
            int n = static_cast<int>(v.size());
            int at = index < 0 ? 0 : (index > n ? n : index);
            v.insert(v.begin() + at, std::move(owned));
            return;
        }
    };
    if (parent_) {
        move(parent_->children_);
        parent_->ChildrenChanged();
    } else if (Scene* s = gameObject()->scene()) {
        move(s->roots_);
    }
}

// Runs the hook on this object's own components, passing over those being destroyed.
void Transform::ChildrenChanged() {
    // By index: a hook may add components to this object.
    auto& comps = gameObject()->components_;
    for (std::size_t i = 0; i < comps.size(); ++i)
        if (!comps[i]->destroying_) comps[i]->OnTransformChildrenChanged();
}

// Larger than a real child list, so the clamp puts the object at the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Empty parts are skipped, so "/a//b" equals "a/b", and an empty path returns this transform. The
// first child with a matching name is taken without going back: if two are named "a" and just the
// second has "b", "a/b" gives null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (auto& ch : cur->children_) {
            if (ch->Name() == part) { next = ch->transform(); break; }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

// A transform counts as a child of itself, which SetParent needs to refuse parenting to itself.
// Null gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

// The caller receives ownership and must place the object, or it is deleted. Touch is needed
// because losing the parent changes the world values even though the local ones stay.
std::unique_ptr<GameObject> Transform::DetachChild(GameObject* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == child) {
            auto owned = std::move(*it);
            children_.erase(it);
            owned->transform_->parent_ = nullptr;
            owned->transform_->Touch();
            return owned;
        }
    }
    return nullptr;
}

// A negative or too large index appends. There is no cycle check and no ChildrenChanged call here;
// SetParent does both.
void Transform::AttachChild(std::unique_ptr<GameObject> child, int index) {
    child->transform_->parent_ = this;
    child->transform_->Touch();
    child->scene_ = nullptr;
    if (index < 0 || index >= childCount()) children_.push_back(std::move(child));
    else children_.insert(children_.begin() + index, std::move(child));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    GameObject* go = gameObject();
    // Activity and world values are read while the old parent chain still stands; after the detach
    // they would describe another place.
    bool wasActive = go->activeInHierarchy();
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();

    std::unique_ptr<GameObject> owned;
    Scene* scene = go->scene();
    Transform* oldParent = parent_;
    if (parent_) {
        owned = parent_->DetachChild(go);
    } else if (scene) {
        auto& roots = scene->roots_;
        for (auto it = roots.begin(); it != roots.end(); ++it) {
            if (it->get() == go) { owned = std::move(*it); roots.erase(it); break; }
        }
    }
    // The object was in neither list, so nothing has been moved and the call ends without effect.
    if (!owned) return;

    if (newParent) {
        newParent->AttachChild(std::move(owned));
    } else {
        // Here the old parent was not null, or the first check would have returned, so DetachChild
        // has already cleared parent_.
        Scene* target = scene ? scene : Runtime::Current().ActiveScene();
        owned->scene_ = target;
        target->roots_.push_back(std::move(owned));
    }

    // Setters now work against the new parent. World scale 2 under a parent of scale 4 becomes
    // local 0.5; a parent axis of 0 gives 0.
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1.f);
        auto safeDiv = [](float a, float b) { return b == 0.f ? 0.f : a / b; };
        Assign(localScale_, Vector3{safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)});
    }
    // Hooks run last, when ownership, parent and local values are settled.
    if (wasActive != go->activeInHierarchy()) go->PropagateActivation();
    if (oldParent) oldParent->ChildrenChanged();
    if (parent_) parent_->ChildrenChanged();
}

}  // namespace Engine
