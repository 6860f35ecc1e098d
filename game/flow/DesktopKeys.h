#pragma once

namespace Engine {
class Runtime;
}

namespace Tarn {

// The desktop window's keys: F11 switches full screen, Esc pauses the game under a popup whose
// "Resume" goes on and whose "Quit" ends the program.
class DesktopKeys {
public:
    static constexpr const char* PauseMessage = "Paused";
    static void Install(Engine::Runtime& runtime);
};

}  // namespace Tarn
