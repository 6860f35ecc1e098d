#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "tarn/engine/core/Math.h"

namespace Engine {

// Keys of the keyboard. Printable keys and the classic control keys use their ASCII codes so
// that scripts and logs stay readable; the others sit above 255.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    UpArrow = 256, DownArrow, LeftArrow, RightArrow,
    Insert, Home, End, PageUp, PageDown,
    F1 = 280, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift = 300, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, LeftSuper, RightSuper,
};

// "A", "Alpha1", "UpArrow", "F5", "LeftShift", ...; "" for an unknown code.
std::string_view KeyCodeName(KeyCode key);
// The inverse of KeyCodeName (case-sensitive); KeyCode::None when unknown.
KeyCode KeyCodeFromName(std::string_view name);

// Where a pointer event comes from. A mouse's left button drags touch 0; a touch screen's fingers
// become touches of their own.
enum class PointerSource : std::uint8_t { Mouse = 0, Touch = 1 };

enum class PointerEventType : std::uint8_t { Down = 0, Move = 1, Up = 2, Cancel = 3 };

// Positions are screen pixels with the origin at the bottom-left corner and y pointing up.
// For the mouse, `pointerId` is the button (0 left, 1 right, 2 middle; ignored for Move);
// for touches it is the platform's finger id (any value, stable while the finger is down).
struct PointerEvent {
    PointerEventType type = PointerEventType::Move;
    PointerSource source = PointerSource::Mouse;
    std::int64_t pointerId = 0;
    Vector2 position{0, 0};
    bool operator==(const PointerEvent&) const = default;
};

struct KeyEvent {
    bool down = true;
    KeyCode key = KeyCode::None;
    bool repeat = false;  // auto-repeat of a held key: seen in frame events, changes no key state
    bool operator==(const KeyEvent&) const = default;
};

// Text typed (UTF-8), already composed by the platform.
struct TextEvent {
    std::string text;
    bool operator==(const TextEvent&) const = default;
};

// Scroll amount in wheel notches; y > 0 scrolls up (away from the user).
struct WheelEvent {
    Vector2 delta{0, 0};
    bool operator==(const WheelEvent&) const = default;
};

// The window lost or regained the input focus. Losing it cancels every touch and releases every
// held key and button, so nothing stays stuck while the events go elsewhere.
struct FocusEvent {
    bool focused = false;
    bool operator==(const FocusEvent&) const = default;
};

using InputEvent = std::variant<PointerEvent, KeyEvent, TextEvent, WheelEvent, FocusEvent>;

// Shorthands for building events (window code, scripts and tests).
namespace InputEvents {
inline InputEvent MouseDown(Vector2 p, int button = 0) {
    return PointerEvent{PointerEventType::Down, PointerSource::Mouse, button, p};
}
inline InputEvent MouseUp(Vector2 p, int button = 0) {
    return PointerEvent{PointerEventType::Up, PointerSource::Mouse, button, p};
}
inline InputEvent MouseMove(Vector2 p) { return PointerEvent{PointerEventType::Move, PointerSource::Mouse, 0, p}; }
inline InputEvent TouchDown(std::int64_t finger, Vector2 p) {
    return PointerEvent{PointerEventType::Down, PointerSource::Touch, finger, p};
}
inline InputEvent TouchMove(std::int64_t finger, Vector2 p) {
    return PointerEvent{PointerEventType::Move, PointerSource::Touch, finger, p};
}
inline InputEvent TouchUp(std::int64_t finger, Vector2 p) {
    return PointerEvent{PointerEventType::Up, PointerSource::Touch, finger, p};
}
inline InputEvent TouchCancel(std::int64_t finger, Vector2 p) {
    return PointerEvent{PointerEventType::Cancel, PointerSource::Touch, finger, p};
}
inline InputEvent KeyDown(KeyCode k, bool repeat = false) { return KeyEvent{true, k, repeat}; }
inline InputEvent KeyUp(KeyCode k) { return KeyEvent{false, k, false}; }
inline InputEvent Text(std::string utf8) { return TextEvent{std::move(utf8)}; }
inline InputEvent Wheel(Vector2 d) { return WheelEvent{d}; }
inline InputEvent Focus(bool focused) { return FocusEvent{focused}; }
}  // namespace InputEvents

}  // namespace Engine
