#pragma once
#include <functional>

namespace Engine {

// The device's vibration motor. On the desktop a vibration is logged and, when a game controller
// with rumble is connected to the window build, rumbles it for the same time.
class Haptics {
public:
    static void Vibrate(int milliseconds);

    // Replaces the device call (tests, other platforms); an empty handler restores the built-in one.
    using Handler = std::function<void(int milliseconds)>;
    static void SetHandler(Handler handler);
};

}  // namespace Engine
