#pragma once
#include "tarn/engine/physics/Collider.h"

namespace Engine {

// A capsule along one local axis (`direction`: 0 = X, 1 = Y, 2 = Z). `height` is the whole length
// including the two caps; it is never less than the diameter. The radius scales with the larger
// of the two other axes of the object's scale, the height with the capsule's own axis.
class CapsuleCollider final : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; }
    float height() const { return height_; }
    void SetHeight(float h) { height_ = h; }
    int direction() const { return direction_; }
    void SetDirection(int d) { direction_ = d; }
    WorldShape ComputeWorldShape() const override;
    Vector4 ShapeParameters() const override { return {radius_, height_, static_cast<float>(direction_), 0}; }

    template <class V>
    void VisitFields(V& v) {
        Collider::VisitFields(v);
        v("radius", radius_);
        v("height", height_);
        v("direction", direction_);
    }

private:
    float radius_ = 0.5f;
    float height_ = 2.f;
    int direction_ = 1;
};

}  // namespace Engine
