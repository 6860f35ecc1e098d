#pragma once
#include "tarn/engine/physics/Collider.h"

namespace Engine {

// The radius scales with the largest axis of the object's scale.
class SphereCollider final : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; }
    WorldShape ComputeWorldShape() const override;
    Vector4 ShapeParameters() const override { return {radius_, 0, 0, 0}; }

    template <class V>
    void VisitFields(V& v) {
        Collider::VisitFields(v);
        v("radius", radius_);
    }

private:
    float radius_ = 0.5f;
};

}  // namespace Engine
