#pragma once
#include <vector>

#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Object.h"
#include "tarn/game/stage/GroundBody.h"

namespace Tarn {

// The ground the character may stand on: a rectangle on the ground plane (world x, z) and the
// solid bodies standing in it. A step that would end inside a body or past the edge ends on
// them instead, so the character slides along a wall rather than sticking to it. Bodies are
// read where they stand now, and only while they are switched on (a locked installation is no
// wall yet).
class WalkArea {
public:
    WalkArea() = default;
    WalkArea(Engine::Vector2 min, Engine::Vector2 max) : min_(min), max_(max), bounded_(true) {}

    void AddBody(GroundBody* body) { bodies_.emplace_back(body); }
    bool IsBounded() const { return bounded_; }
    Engine::Vector2 Min() const { return min_; }
    Engine::Vector2 Max() const { return max_; }

    // Where a character of `radius` that tries to stand at `to` ends up (height kept).
    Engine::Vector3 Resolve(const Engine::Vector3& to, float radius) const;
    // Whether a character of `radius` standing at `at` overlaps a body or leaves the ground.
    bool Blocked(const Engine::Vector3& at, float radius) const;

private:
    Engine::Vector2 min_{0, 0}, max_{0, 0};
    bool bounded_ = false;
    std::vector<Engine::Ref<GroundBody>> bodies_;
};

}  // namespace Tarn
