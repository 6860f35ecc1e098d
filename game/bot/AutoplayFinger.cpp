/*
 * Turns steering and taps into touch events, with the down, tapping and lifted flags deciding
 * which event each call may add.
 */
#include "tarn/game/bot/AutoplayFinger.h"

#include <glm/geometric.hpp>

namespace Tarn {

void AutoplayFinger::Steer(Engine::Vector2 direction, Engine::Vector2 anchor, std::vector<Engine::InputEvent>& out) {
    const float length = glm::length(direction);
    if (length <= 0.f) {
        Release(out);
        return;
    }
    if (tapping_) Release(out);
    if (!down_) {
        if (lifted_) return;
        // The tracker takes the touch-down point as its anchor; the drag starts on the next frame.
        anchor_ = anchor;
        at_ = anchor;
        down_ = true;
        out.push_back(Engine::InputEvents::TouchDown(FingerId, anchor_));
        return;
    }
    // Only the direction's angle counts: (3, 4) has length 5, so the finger is held at anchor_ +
    // (24, 32), 40 pixels away.
    at_ = anchor_ + direction / length * Reach;
    out.push_back(Engine::InputEvents::TouchMove(FingerId, at_));
}

void AutoplayFinger::Release(std::vector<Engine::InputEvent>& out) {
    if (!down_) return;
    out.push_back(Engine::InputEvents::TouchUp(FingerId, at_));
    down_ = false;
    lifted_ = true;
    tapping_ = false;
}

void AutoplayFinger::Tap(Engine::Vector2 point, std::vector<Engine::InputEvent>& out) {
    Release(out);
    // A tap asked for while the finger is down only lifts it; the press needs another call on a
    // later frame.
    if (lifted_) return;
    at_ = point;
    down_ = true;
    tapping_ = true;
    out.push_back(Engine::InputEvents::TouchDown(FingerId, point));
}

}  // namespace Tarn
