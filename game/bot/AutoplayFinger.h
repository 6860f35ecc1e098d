#pragma once
#include <vector>

#include "tarn/engine/core/Math.h"
#include "tarn/engine/input/InputEvents.h"

namespace Tarn {

// The bot's one finger, as raw touch events for the input queue. Steering holds the finger a
// little way from where it went down, closer than the swipe tracker's anchor lets go of, so the
// anchor stays put and the drag points exactly where the bot wants to walk.
class AutoplayFinger {
public:
    // The platform's id of the bot's finger.
    static constexpr int FingerId = 1;
    // Pixels between the touch-down point and the held finger; under the tracker's 50-pixel
    // slack, so the anchor never follows.
    static constexpr float Reach = 40.f;

    // Where a right thumb rests on a `width` x `height` screen: in the right half, in the lower
    // third, above the banner strip.
    static Engine::Vector2 ThumbPlace(float width, float height) { return {width * 0.75f, height * 0.22f}; }

    // Drags toward `direction` (screen x right, y up; any length above zero), touching down at
    // `anchor` first when the finger is up.
    void Steer(Engine::Vector2 direction, Engine::Vector2 anchor, std::vector<Engine::InputEvent>& out);
    // While the finger is down: the point the drag is measured from, when the swipe tracker holds
    // another one than the touch-down point (it took the finger up late, after a slow frame).
    void Reanchor(Engine::Vector2 anchor) {
        if (down_) anchor_ = anchor;
    }
    // Lifts the finger where it is (nothing when it is up).
    void Release(std::vector<Engine::InputEvent>& out);
    // Presses at `point`; the next frame lifts it, so that the press is seen for a frame of its
    // own, as a tap is.
    void Tap(Engine::Vector2 point, std::vector<Engine::InputEvent>& out);
    // Called first on every frame: lifts the finger of a tap made on an earlier frame.
    void NextFrame(std::vector<Engine::InputEvent>& out) {
        lifted_ = false;
        if (tapping_) Release(out);
    }

    bool IsDown() const { return down_; }
    // Down and steering (not tapping), and where it went down.
    bool IsSteering() const { return down_ && !tapping_; }
    Engine::Vector2 DownPoint() const { return anchor_; }

private:
    bool down_ = false;
    bool tapping_ = false;
    // The finger went up on this frame. The input queue would hold a new touch-down back to the
    // next frame, together with every move after it, and the swipe tracker would then take the
    // moved point as the anchor: so the finger goes down again on a frame of its own.
    bool lifted_ = false;
    Engine::Vector2 anchor_{0, 0};
    Engine::Vector2 at_{0, 0};
};

}  // namespace Tarn
