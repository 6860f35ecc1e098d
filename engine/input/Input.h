#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/core/Event.h"
#include "tarn/engine/input/InputEvents.h"

namespace Engine {

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

// One finger (or the mouse's left button) as seen in the current frame.
struct Touch {
    int fingerId = -1;             // small number, the lowest one free when the touch began
    Vector2 position{0, 0};        // screen pixels, origin bottom-left, y up
    Vector2 deltaPosition{0, 0};   // movement since the previous frame (0 on the frame it began)
    TouchPhase phase = TouchPhase::Canceled;
    int tapCount = 0;              // 1, or more for quick taps on the same spot
    bool operator==(const Touch&) const = default;
};

// Something that hands raw events to the input queue once per frame, before they are applied
// (scripted touches, a replay). `frame` is Time::frameCount() of the frame being prepared.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Poll(long frame, std::vector<InputEvent>& out) = 0;
    // A finished source is dropped by the input system.
    virtual bool Finished() const { return false; }
};

// Input state of the current frame. Raw events are queued with Submit (from the window, a script,
// a replay) and applied at the start of each frame (EarlyUpdate); the queries then answer for the
// whole frame.
//
// Rules of the frame: a touch is Began on the frame it went down, Moved on frames it moved,
// Stationary when held still, Ended or Canceled on the frame it ended, then removed. A change that
// would undo one already made to the same pointer, key or button in this frame (a tap that goes
// down and up within one frame) waits for the next frame, with every event queued after it, so
// that every press is seen for at least one frame and the event order is kept.
// A touch from a touch screen also drives mouse button 0 and mousePosition while it is the
// primary (first) finger.
class Input {
public:
    // Queues a raw event for the next application (the coming frame, or this one before
    // EarlyUpdate has run).
    static void Submit(const InputEvent& event);

    static int touchCount();
    // The touch at `index` in the order they began; a default Touch (fingerId -1) out of range.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    // 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    static Vector2 mouseScrollDelta();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();
    // Text typed this frame (UTF-8).
    static const std::string& inputString();

    // The raw events applied this frame, in order (key repeats included).
    static const std::vector<InputEvent>& frameEvents();

    // Adds a source polled every frame before the queue is applied. Sources run in the order added.
    static void AddSource(std::shared_ptr<InputSource> source);
    static void RemoveSource(const std::shared_ptr<InputSource>& source);

    // Raised every frame after the queue was applied: frame number, the frame's unscaled time step
    // and the events applied (used by the recorder).
    static Event<long, float, const std::vector<InputEvent>&>& applied();

    // Makes sure the per-frame system of the current runtime exists (the first Submit or query
    // does this too).
    static void Attach();
};

}  // namespace Engine
