/*
 * Turns queued input events into one snapshot per frame of touches, mouse buttons, keys, text and
 * scroll, which the static Input functions read. At the start of a frame the previous frame's
 * one-frame flags are cleared, sources are polled into the queue, and events are applied in order
 * until one has to wait. That wait is what lets a press and release arriving together show up in
 * two successive frames. The state is a service of the current runtime, set up on first use;
 * without a runtime, reads see an empty state and submitted events are dropped.
 */
#include "tarn/engine/input/Input.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <queue>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"

namespace Engine {

namespace {

// Quick taps on about the same spot count up a touch's tapCount.
constexpr double kMultiTapSeconds = 0.3;
constexpr float kMultiTapPixels = 40.f;
constexpr int kMouseButtons = 3;
// Usable key codes are 1 to 511; ApplyKey and KeyFlag both turn down 0 and anything beyond.
constexpr std::size_t kKeySlots = 512;

// kHeld lasts across frames, the other three are cleared by BeginFrame. kChanged marks that a
// button or key has used up its one change of this frame. A press gives 1+2+8 = 11 and 1 in the
// next frame; a release gives 4+8 = 12, then 0.
enum : std::uint8_t { kHeld = 1, kDown = 2, kUp = 4, kChanged = 8 };

// Per-runtime input state (a runtime service).
class InputState {
public:
    // Negative until TryState has registered Frame with the runtime, which keeps it from being
    // registered twice.
    int systemId = -1;

    // Oldest first. Events that had to wait stay at the front for the next frame.
    std::vector<InputEvent> queue;
    std::vector<std::shared_ptr<InputSource>> sources;
    // A touch that ended stays listed for the rest of that frame, so readers can see its last
    // phase.
    std::vector<Touch> touches;
    // The events consumed in this frame, in order, including those that were ignored and changed
    // nothing.
    std::vector<InputEvent> frameEvents;
    std::string text;
    Vector2 mousePos{0, 0};
    Vector2 scroll{0, 0};
    std::array<std::uint8_t, kMouseButtons> buttons{};
    std::array<std::uint8_t, kKeySlots> keys{};
    Event<long, float, const std::vector<InputEvent>&> applied;

    void Frame() {
        BeginFrame();
        long frame = Time::frameCount();
        // Polled events land behind those left over or submitted earlier. Going by index stays
        // valid if a Poll adds a source.
        for (std::size_t i = 0; i < sources.size(); ++i) sources[i]->Poll(frame, queue);
        // Done after polling, so what a source delivers in its last Poll is still queued.
        std::erase_if(sources, [](const std::shared_ptr<InputSource>& s) { return s->Finished(); });
        std::size_t n = 0;
        // Stops at the first event that must wait, even if later ones concern other keys, so order
        // is kept. For key down, key up, text: the first frame takes the down, the next one takes
        // the up and the text.
        while (n < queue.size() && Apply(queue[n])) {
            frameEvents.push_back(std::move(queue[n]));
            ++n;
        }
        // Drops the consumed front part, whose entries were moved from above.
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
        // Called after the snapshot is complete, so listeners see the final state of the frame.
        applied.Invoke(frame, Time::unscaledDeltaTime(), frameEvents);
    }

private:
    // What the touch list does not show: where each touch came from.
    struct TouchOrigin {
        PointerSource source;
        // Mouse touches use 0 here; touch screen ones keep the id of their event.
        std::int64_t pointerId;
        bool primary;      // drives mouse button 0
        bool beganNow;     // went down in this frame
    };
    std::vector<TouchOrigin> origins_;  // parallel to `touches`

    // Far in the past, so the first touch cannot count as a follow-up tap.
    double lastTapEnd_ = -1e9;
    Vector2 lastTapPos_{0, 0};
    int lastTapCount_ = 0;

    static bool Ended(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

    // Prepares the snapshot for new events. The mouse position is left alone, as it holds until
    // the next event moves it.
    void BeginFrame() {
        // In one pass: a frame may end thousands of touches.
        std::size_t kept = 0;
        // Live entries slide down over ended ones, in both lists alike, since a touch and its
        // origin are matched by index. With A ended and B live, B moves to slot 0 and A's finger
        // id becomes free.
        for (std::size_t i = 0; i < touches.size(); ++i) {
            if (Ended(touches[i])) {
                freeFingerIds_.push(touches[i].fingerId);
                continue;
            }
            touches[kept] = touches[i];
            origins_[kept] = origins_[i];
            ++kept;
        }
        touches.resize(kept);
        origins_.resize(kept);
        // Survivors count as still until a move event of this frame says otherwise.
        for (std::size_t i = 0; i < touches.size(); ++i) {
            touches[i].phase = TouchPhase::Stationary;
            touches[i].deltaPosition = {0, 0};
            origins_[i].beganNow = false;
        }
        for (auto& b : buttons) b &= kHeld;
        for (auto& k : keys) k &= kHeld;
        frameEvents.clear();
        text.clear();
        scroll = {0, 0};
    }

    // The live (not yet ended) touch of a pointer, or -1.
    int FindLive(PointerSource source, std::int64_t id) const {
        // Ended touches are skipped: they stay in the list until the next frame but must not take
        // further moves.
        for (std::size_t i = 0; i < touches.size(); ++i) {
            if (origins_[i].source == source && origins_[i].pointerId == id && !Ended(touches[i])) return static_cast<int>(i);
        }
        return -1;
    }
    // Tells ApplyTouch that a pointer was lifted in this frame, so a new press with the same id
    // has to wait.
    bool EndedNow(PointerSource source, std::int64_t id) const {
        for (std::size_t i = 0; i < touches.size(); ++i) {
            if (origins_[i].source == source && origins_[i].pointerId == id && Ended(touches[i])) return true;
        }
        return false;
    }
    // At most one such touch is live, because ApplyTouch asks this before it makes another one
    // primary.
    bool HasLivePrimary() const {
        for (std::size_t i = 0; i < touches.size(); ++i)
            if (origins_[i].primary && !Ended(touches[i])) return true;
        return false;
    }
    // The lowest id no touch holds: ids come back when their touch leaves the list.
    int FreeFingerId() {
        // A new number is taken just when no id is free, so the numbers stay small. With 0, 1 and
        // 2 in use, ending 0 and 1 makes the next touches 0, 1 and then 3.
        if (freeFingerIds_.empty()) return nextFingerId_++;
        int id = freeFingerIds_.top();
        freeFingerIds_.pop();
        return id;
    }
    std::priority_queue<int, std::vector<int>, std::greater<int>> freeFingerIds_;
    int nextFingerId_ = 0;

    // The new press is measured against the end of the last touch. After one with tapCount 1 ended
    // at 2.0 s on (100,100), a press at 2.2 s on (120,100) is 0.2 s and 20 pixels away and gets
    // tapCount 2; at 2.5 s it gets 1. Both lists must grow together.
    void BeginTouch(PointerSource source, std::int64_t pointerId, Vector2 p, bool primary) {
        double now = Time::unscaledTime();
        int taps = 1;
        if (now - lastTapEnd_ <= kMultiTapSeconds && glm::length(p - lastTapPos_) <= kMultiTapPixels) taps = lastTapCount_ + 1;
        Touch t;
        t.fingerId = FreeFingerId();
        t.position = p;
        t.phase = TouchPhase::Began;
        t.tapCount = taps;
        touches.push_back(t);
        origins_.push_back({source, pointerId, primary, true});
    }

    void MoveTouch(int index, Vector2 p) {
        Touch& t = touches[static_cast<std::size_t>(index)];
        if (t.phase == TouchPhase::Began) {
            t.position = p;  // a touch is reported Began for its whole first frame
            return;
        }
        // Several moves in a frame add up: from x 10 to 13 to 15 gives a delta of 5. Moves that
        // cancel out leave the touch Stationary.
        t.deltaPosition += p - t.position;
        t.position = p;
        if (t.deltaPosition != Vector2(0, 0)) t.phase = TouchPhase::Moved;
        else t.phase = TouchPhase::Stationary;
    }

    // Marks the touch but leaves it in the list for BeginFrame to remove. A canceled touch is not
    // remembered as a tap, so it neither starts nor extends a multi-tap.
    void EndTouch(int index, Vector2 p, bool canceled) {
        Touch& t = touches[static_cast<std::size_t>(index)];
        t.deltaPosition += p - t.position;
        t.position = p;
        t.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        if (!canceled) {
            lastTapEnd_ = Time::unscaledTime();
            lastTapPos_ = p;
            lastTapCount_ = t.tapCount;
        }
    }

    // The caller checks kChanged first, so one frame does not show both kDown and kUp. The index
    // must be in range.
    void SetButton(int b, bool down) {
        auto& s = buttons[static_cast<std::size_t>(b)];
        if (down) s |= kHeld | kDown | kChanged;
        else s = static_cast<std::uint8_t>((s & ~kHeld) | kUp | kChanged);
    }

    // Applies one event; false when it has to wait for the next frame.
    bool Apply(const InputEvent& ev) {
        // A pointer whose source is not Mouse is handled as a touch. Events of a kind not handled
        // below return true, so they cannot block the queue.
        if (auto* p = std::get_if<PointerEvent>(&ev)) return p->source == PointerSource::Mouse ? ApplyMouse(*p) : ApplyTouch(*p);
        if (auto* k = std::get_if<KeyEvent>(&ev)) return ApplyKey(*k);
        if (auto* t = std::get_if<TextEvent>(&ev)) {
            // Text and wheel events add up within a frame and so have no need to wait.
            text += t->text;
            return true;
        }
        if (auto* w = std::get_if<WheelEvent>(&ev)) {
            scroll += w->delta;
            return true;
        }
        if (auto* f = std::get_if<FocusEvent>(&ev)) return ApplyFocus(*f);
        return true;
    }

    // Keeps the button flags and, for the left button, a matching touch, so that code reading
    // touches also works with a mouse.
    bool ApplyMouse(const PointerEvent& e) {
        int mouseTouch = FindLive(PointerSource::Mouse, 0);
        // Moves do not wait; the last one of a frame decides the position.
        if (e.type == PointerEventType::Move) {
            mousePos = e.position;
            if (mouseTouch >= 0) MoveTouch(mouseTouch, e.position);
            return true;
        }
        if (e.pointerId < 0 || e.pointerId >= kMouseButtons) return true;  // extra buttons are not tracked
        int b = static_cast<int>(e.pointerId);
        // While a finger of a touch screen drives button 0, the mouse's left button is ignored.
        if (b == 0 && HasLivePrimary()) return true;
        auto state = buttons[static_cast<std::size_t>(b)];
        bool held = state & kHeld;
        // Cancel counts as a release here.
        bool down = e.type == PointerEventType::Down;
        if (down == held) {  // a press of a held button or a release of a free one
            if (down) {
                mousePos = e.position;
                if (mouseTouch >= 0) MoveTouch(mouseTouch, e.position);
            }
            return true;
        }
        // The button already changed in this frame; a second change would hide the first from
        // readers.
        if (state & kChanged) return false;
        mousePos = e.position;
        SetButton(b, down);
        if (b == 0) {
            // Marked as not primary, since that flag stands for a touch that drives the button,
            // while here the button drives the touch.
            if (down) BeginTouch(PointerSource::Mouse, 0, e.position, false);
            else if (mouseTouch >= 0) EndTouch(mouseTouch, e.position, e.type == PointerEventType::Cancel);
        }
        return true;
    }

    bool ApplyTouch(const PointerEvent& e) {
        int index = FindLive(PointerSource::Touch, e.pointerId);
        switch (e.type) {
        case PointerEventType::Down: {
            // A second Down for a finger already on the screen is taken as a move.
            if (index >= 0) {
                MoveTouch(index, e.position);
                if (origins_[static_cast<std::size_t>(index)].primary) mousePos = e.position;
                return true;
            }
            // The old touch of this id is still listed as ended; the new one starts once
            // BeginFrame has removed it.
            if (EndedNow(PointerSource::Touch, e.pointerId)) return false;
            // The role is settled at the press and not passed on. If finger 1 is primary and
            // finger 2 lands later, lifting finger 1 does not make finger 2 drive the mouse.
            bool primary = !HasLivePrimary() && !(buttons[0] & kHeld);
            // Button 0 was released in this frame, so pressing it again must wait. Touches that
            // are not primary go ahead.
            if (primary && (buttons[0] & kChanged)) return false;
            BeginTouch(PointerSource::Touch, e.pointerId, e.position, primary);
            if (primary) {
                mousePos = e.position;
                SetButton(0, true);
            }
            return true;
        }
        case PointerEventType::Move:
            // Moves of unknown fingers are consumed without effect, for example after a focus loss
            // has canceled the touch.
            if (index < 0) return true;
            MoveTouch(index, e.position);
            if (origins_[static_cast<std::size_t>(index)].primary) mousePos = e.position;
            return true;
        case PointerEventType::Up:
        case PointerEventType::Cancel: {
            if (index < 0) return true;
            const auto& origin = origins_[static_cast<std::size_t>(index)];
            // Holds back the end so that Began is visible for one frame, however short the tap.
            if (origin.beganNow) return false;
            if (origin.primary && (buttons[0] & kChanged)) return false;
            bool primary = origin.primary;
            EndTouch(index, e.position, e.type == PointerEventType::Cancel);
            if (primary) {
                mousePos = e.position;
                SetButton(0, false);
            }
            return true;
        }
        }
        return true;
    }

    // Takes one change per key and frame. If down and up come together, the up finds kChanged and
    // waits; in the next frame the flags are back to 1 and it is applied. Automatic repeats are
    // dropped.
    bool ApplyKey(const KeyEvent& e) {
        int k = static_cast<int>(e.key);
        if (k <= 0 || k >= static_cast<int>(kKeySlots) || e.repeat) return true;
        auto& s = keys[static_cast<std::size_t>(k)];
        bool held = s & kHeld;
        if (e.down == held) return true;  // a repeated press or a release of a key not held
        if (s & kChanged) return false;
        if (e.down) s |= kHeld | kDown | kChanged;
        else s = static_cast<std::uint8_t>((s & ~kHeld) | kUp | kChanged);
        return true;
    }

    // Gaining focus changes nothing. On a loss, the checks come before any release, so a wait
    // leaves the state untouched. A key released in this frame has kChanged but not kHeld and does
    // not delay it.
    bool ApplyFocus(const FocusEvent& e) {
        if (e.focused) return true;
        // Everything held is let go; wait if that would undo a change made in this frame.
        for (std::size_t i = 0; i < touches.size(); ++i)
            if (!Ended(touches[i]) && origins_[i].beganNow) return false;
        for (auto b : buttons)
            if ((b & kHeld) && (b & kChanged)) return false;
        for (auto k : keys)
            if ((k & kHeld) && (k & kChanged)) return false;
        for (std::size_t i = 0; i < touches.size(); ++i)
            if (!Ended(touches[i])) EndTouch(static_cast<int>(i), touches[i].position, true);
        // EndTouch leaves the button flags alone, so button 0 is released here even when a finger
        // was holding it.
        for (int b = 0; b < kMouseButtons; ++b)
            if (buttons[static_cast<std::size_t>(b)] & kHeld) SetButton(b, false);
        for (auto& k : keys)
            if (k & kHeld) k = static_cast<std::uint8_t>((k & ~kHeld) | kUp | kChanged);
        return true;
    }
};

// The first call registers Frame to run in EarlyUpdate, so events are first applied when that
// phase next runs. The callback keeps a reference to the service, which must stay at its address
// while the system is registered.
InputState* TryState() {
    Runtime* rt = Runtime::TryCurrent();
    if (!rt) return nullptr;
    auto& s = rt->Service<InputState>();
    if (s.systemId < 0) {
        s.systemId = rt->AddSystem(FramePhase::EarlyUpdate, 0, [&s] { s.Frame(); });
    }
    return &s;
}

// The static empty state lets accessors return references even when there is no runtime.
const InputState& ReadState() {
    static const InputState empty;
    InputState* s = TryState();
    return s ? *s : empty;
}

// The range is checked before indexing; an unknown button reads as false.
bool ButtonFlag(int button, std::uint8_t flag) {
    if (button < 0 || button >= kMouseButtons) return false;
    return ReadState().buttons[static_cast<std::size_t>(button)] & flag;
}
bool KeyFlag(KeyCode key, std::uint8_t flag) {
    int k = static_cast<int>(key);
    if (k <= 0 || k >= static_cast<int>(kKeySlots)) return false;
    return ReadState().keys[static_cast<std::size_t>(k)] & flag;
}

}  // namespace

// The event takes effect in a later Frame, not at once, so state read right after this call is
// unchanged.
void Input::Submit(const InputEvent& event) {
    if (InputState* s = TryState()) s->queue.push_back(event);
}

int Input::touchCount() { return static_cast<int>(ReadState().touches.size()); }

// An index out of range gives a default Touch, which looks like a value, so check touchCount()
// first.
Touch Input::GetTouch(int index) {
    const auto& t = ReadState().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
    return t[static_cast<std::size_t>(index)];
}

// Refers to the live list, which the next Frame rewrites; copy it to keep it longer.
const std::vector<Touch>& Input::touches() { return ReadState().touches; }

bool Input::GetMouseButton(int button) { return ButtonFlag(button, kHeld); }
bool Input::GetMouseButtonDown(int button) { return ButtonFlag(button, kDown); }
bool Input::GetMouseButtonUp(int button) { return ButtonFlag(button, kUp); }
Vector2 Input::mousePosition() { return ReadState().mousePos; }
Vector2 Input::mouseScrollDelta() { return ReadState().scroll; }

bool Input::GetKey(KeyCode key) { return KeyFlag(key, kHeld); }
bool Input::GetKeyDown(KeyCode key) { return KeyFlag(key, kDown); }
bool Input::GetKeyUp(KeyCode key) { return KeyFlag(key, kUp); }
// Mouse buttons count as well, and with them a primary finger, because it holds button 0.
bool Input::anyKey() {
    const auto& s = ReadState();
    return std::any_of(s.keys.begin(), s.keys.end(), [](std::uint8_t k) { return k & kHeld; }) ||
           std::any_of(s.buttons.begin(), s.buttons.end(), [](std::uint8_t b) { return b & kHeld; });
}
bool Input::anyKeyDown() {
    const auto& s = ReadState();
    return std::any_of(s.keys.begin(), s.keys.end(), [](std::uint8_t k) { return k & kDown; }) ||
           std::any_of(s.buttons.begin(), s.buttons.end(), [](std::uint8_t b) { return b & kDown; });
}
const std::string& Input::inputString() { return ReadState().text; }
const std::vector<InputEvent>& Input::frameEvents() { return ReadState().frameEvents; }

// Null is refused because Frame calls every source without a check.
void Input::AddSource(std::shared_ptr<InputSource> source) {
    if (!source) return;
    if (InputState* s = TryState()) s->sources.push_back(std::move(source));
}

// Matches by pointer identity. Events the source has already queued are still applied.
void Input::RemoveSource(const std::shared_ptr<InputSource>& source) {
    if (InputState* s = TryState()) std::erase(s->sources, source);
}

// Without a runtime, callers get a shared event that nothing here invokes. Handlers added to it
// are not carried over to a runtime created later.
Event<long, float, const std::vector<InputEvent>&>& Input::applied() {
    static Event<long, float, const std::vector<InputEvent>&> detached;
    InputState* s = TryState();
    return s ? s->applied : detached;
}

// Called for its side effect: it registers the frame system before anything reads or submits
// input.
void Input::Attach() { TryState(); }

}  // namespace Engine
