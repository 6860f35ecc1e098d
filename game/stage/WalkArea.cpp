#include "tarn/game/stage/WalkArea.h"

#include <algorithm>
#include <cmath>

#include "tarn/engine/core/GameObject.h"

namespace Tarn {

namespace {

// A body as it covers the ground: a turned rectangle.
struct Footprint {
    Engine::Vector2 centre{0, 0};
    Engine::Vector2 axis[2] = {{1, 0}, {0, 1}};
    Engine::Vector2 half{0, 0};
};

bool FootprintOf(const Engine::WorldShape& s, Footprint& out) {
    out.centre = {s.center.x, s.center.z};
    switch (s.kind) {
        case Engine::WorldShape::Kind::Box: {
            // The two axes that lie flattest on the ground span the footprint.
            int vertical = 0;
            for (int i = 1; i < 3; ++i)
                if (std::abs(s.axes[i].y) > std::abs(s.axes[vertical].y)) vertical = i;
            int k = 0;
            for (int i = 0; i < 3 && k < 2; ++i) {
                if (i == vertical) continue;
                Engine::Vector2 a{s.axes[i].x, s.axes[i].z};
                const float len = glm::length(a);
                if (len < 1e-4f) return false;
                out.axis[k] = a / len;
                out.half[k] = s.halfExtents[i] * len;
                ++k;
            }
            return true;
        }
        case Engine::WorldShape::Kind::Sphere:
        case Engine::WorldShape::Kind::Capsule:
            out.half = {s.radius, s.radius};
            return true;
    }
    return false;
}

// Moves `p` out of the footprint grown by `radius`; true when it had to.
bool PushOut(const Footprint& f, float radius, Engine::Vector2& p) {
    const Engine::Vector2 d = p - f.centre;
    const Engine::Vector2 local{glm::dot(d, f.axis[0]), glm::dot(d, f.axis[1])};
    const Engine::Vector2 nearest = glm::clamp(local, -f.half, f.half);
    const Engine::Vector2 gap = local - nearest;
    const float dist = glm::length(gap);
    if (dist >= radius) return false;
    Engine::Vector2 moved;
    if (dist > 1e-5f) {
        moved = nearest + gap / dist * radius;
    } else {
        // Inside: out through the nearest side.
        const Engine::Vector2 room = f.half - glm::abs(local);
        moved = local;
        if (room.x < room.y) moved.x = (local.x < 0 ? -1.f : 1.f) * (f.half.x + radius);
        else moved.y = (local.y < 0 ? -1.f : 1.f) * (f.half.y + radius);
    }
    p = f.centre + f.axis[0] * moved.x + f.axis[1] * moved.y;
    return true;
}

}  // namespace

Engine::Vector3 WalkArea::Resolve(const Engine::Vector3& to, float radius) const {
    Engine::Vector2 p{to.x, to.z};
    std::vector<Footprint> prints;
    for (const auto& ref : bodies_) {
        const GroundBody* body = ref.Get();
        Footprint f;
        if (body && body->isActiveAndEnabled() && FootprintOf(body->WorldShape(), f)) prints.push_back(f);
    }
    auto clampToGround = [&] {
        if (!bounded_) return;
        const Engine::Vector2 lo = min_ + Engine::Vector2(radius), hi = max_ - Engine::Vector2(radius);
        p = glm::clamp(p, glm::min(lo, hi), glm::max(lo, hi));
    };
    // Two bodies close together (or a body near the edge) may push back and forth; a few rounds
    // settle any layout where the character fits between them.
    for (int round = 0; round < 4; ++round) {
        bool moved = false;
        for (const Footprint& f : prints) moved = PushOut(f, radius, p) || moved;
        clampToGround();
        if (!moved) break;
    }
    return {p.x, to.y, p.y};
}

bool WalkArea::Blocked(const Engine::Vector3& at, float radius) const {
    const Engine::Vector3 r = Resolve(at, radius);
    return std::abs(r.x - at.x) > 1e-4f || std::abs(r.z - at.z) > 1e-4f;
}

}  // namespace Tarn
