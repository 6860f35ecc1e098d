#pragma once

namespace Engine {
class Runtime;
}

namespace Tarn {

// Holds the game while something asks for it: the desktop window lost the focus or the browser
// page was hidden (both arrive as the input's focus events), a pause popup is open, or the
// platform says so. Each holder asks and lets go on its own, and the game goes on only once none
// holds it any more; while held, game time stops and music and effects are silent.
class AppPause {
public:
    enum class Holder { Focus = 0, Menu = 1, Platform = 2 };

    // Watches the runtime's focus events.
    static void Install(Engine::Runtime& runtime);
    // Takes or lets go of the pause for `who`; asking twice for the same holder counts once.
    static void Hold(Holder who, bool held);
    // The platform's own hold (Hold(Holder::Platform, paused)).
    static void SetPaused(bool paused);
    static bool IsPaused();
    static bool IsHeldBy(Holder who);
};

}  // namespace Tarn
