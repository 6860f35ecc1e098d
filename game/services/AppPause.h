#pragma once

namespace Engine {
class Runtime;
}

namespace Tarn {

// Holds the game while the application is away: the desktop window lost the focus, the browser
// page was hidden (both arrive as the input's focus events), or the platform says so through
// SetPaused. Game time stops and music and effects are silent until it comes back.
class AppPause {
public:
    // Watches the runtime's focus events.
    static void Install(Engine::Runtime& runtime);
    // Pauses or resumes the current runtime; repeating the current state does nothing.
    static void SetPaused(bool paused);
    static bool IsPaused();
};

}  // namespace Tarn
