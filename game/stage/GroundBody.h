#pragma once
#include <vector>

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
    GroundBody() { Registry().push_back(this); }
    ~GroundBody() override { std::erase(Registry(), this); }
    // Every body that exists on this thread, in no particular order: a stage has a few among
    // thousands of objects, so finding them from here is cheaper than walking the stage.
    static const std::vector<GroundBody*>& Existing() { return Registry(); }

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
    static std::vector<GroundBody*>& Registry() {
        static thread_local std::vector<GroundBody*> all;
        return all;
    }
    Engine::Vector3 center{0, 0, 0};
    Engine::Vector3 size{1, 1, 1};
};

}  // namespace Tarn
