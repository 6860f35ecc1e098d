/*
 * Stores a box's size in local space and leaves the world shape to be worked out on request.
 */
#pragma once
#include "tarn/engine/physics/Collider.h"

namespace Engine {

class BoxCollider final : public Collider {
public:
    const Vector3& size() const { return size_; }
    void SetSize(const Vector3& s) { size_ = s; }
    WorldShape ComputeWorldShape() const override;
    // The size fills the first three numbers; the fourth is unused.
    Vector4 ShapeParameters() const override { return {size_, 0}; }

    template <class V>
    void VisitFields(V& v) {
        Collider::VisitFields(v);
        v("size", size_);
    }

private:
    Vector3 size_{1, 1, 1};
};

}  // namespace Engine
