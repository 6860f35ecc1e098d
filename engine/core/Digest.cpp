/*
 * Folds scene state into one running hash, visiting a parent before its children. The loaded
 * scenes go in first and the persistent scene last, so a changed order changes the input.
 */
#include "tarn/engine/core/Digest.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine {

void DigestBuilder::Add(const void* data, std::size_t size) {
    auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        // Xor before multiply is the FNV-1a order; the product wraps modulo 2^64.
        hash_ ^= p[i];
        hash_ *= 1099511628211ull;
    }
}

namespace {
void AddObject(DigestBuilder& d, const GameObject& go) {
    d.Add(go.Name());
    d.Add(static_cast<std::uint64_t>(go.activeSelf()));
    const Transform* t = go.transform();
    const Vector3& p = t->localPosition();
    const Quaternion& q = t->localRotation();
    const Vector3& s = t->localScale();
    // Floats enter as raw bytes, so 0.0 and -0.0 count as different.
    for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z, s.x, s.y, s.z}) d.Add(v);
    d.Add(static_cast<std::uint64_t>(go.Components().size()));
    // The child count separates a child holding a grandchild from two siblings.
    d.Add(static_cast<std::uint64_t>(t->childCount()));
    for (int i = 0; i < t->childCount(); ++i) AddObject(d, *t->GetChild(i)->gameObject());
}
}  // namespace

std::uint64_t SceneDigest(const Runtime& runtime) {
    DigestBuilder d;
    auto addScene = [&](const Scene& s) {
        d.Add(s.name());
        for (GameObject* root : s.GetRootGameObjects()) AddObject(d, *root);
    };
    for (auto& s : runtime.Scenes()) addScene(*s);
    addScene(const_cast<Runtime&>(runtime).PersistentScene());
    return d.Value();
}

}  // namespace Engine
