#pragma once
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Transform.h"

namespace Tarn {

// Destroys every child of `parent`. Destruction waits for the end of the frame, so the children
// are switched off at once: rows rebuilt in the same frame never show beside the old ones.
inline void DestroyChildren(Engine::Transform* parent) {
    if (!parent) return;
    for (int i = parent->childCount() - 1; i >= 0; --i) {
        Engine::GameObject* child = parent->GetChild(i)->gameObject();
        child->SetActive(false);
        Engine::Destroy(child);
    }
}

}  // namespace Tarn
