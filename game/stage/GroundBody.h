#pragma once
#include "tarn/engine/core/Bounds.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/physics/Collider.h"
#include "tarn/engine/physics/ShapeOverlap.h"

namespace Tarn {

// The solid part of an installation or vehicle where it stands on the ground: a box that the
// player walks round (and the bot steers round), and that the cards describing it keep clear of.
// It is no physics collider: nothing needs contacts with it, and the piles and payments inside
// and beside it would otherwise raise them on every physics step.
class GroundBody : public Engine::Component {
public:
    Engine::WorldShape WorldShape() const { return Engine::MakeBoxShape(transform()->localToWorldMatrix(), center, size); }
    Engine::Bounds bounds() const { return WorldShape().bounds; }

    void SetBox(const Engine::Vector3& boxCenter, const Engine::Vector3& boxSize) {
        center = boxCenter;
        size = boxSize;
    }

    template <class V>
    void VisitFields(V& v) {
        v("center", center);
        v("size", size);
    }

private:
    Engine::Vector3 center{0, 0, 0};
    Engine::Vector3 size{1, 1, 1};
};

}  // namespace Tarn
