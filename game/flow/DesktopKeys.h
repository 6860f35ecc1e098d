#pragma once

namespace Engine {
class Runtime;
}

namespace Tarn {

// The desktop window's keys: F11 switches full screen; Esc closes the popup on top, else the
// open settings, else pauses the game under a popup whose "Resume" goes on and whose "Quit" ends
// the program (an advert on screen ignores it). A lost focus pauses under the same popup, which
// the first touch or click after the focus is back closes.
class DesktopKeys {
public:
    static constexpr const char* PauseMessage = "Paused";
    static void Install(Engine::Runtime& runtime);
};

}  // namespace Tarn
