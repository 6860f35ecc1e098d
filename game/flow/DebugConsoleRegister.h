#pragma once

namespace Engine {
class Runtime;
}

namespace Tarn {

// Registers the game's debug menu component ("DebugMenu") with the content registry.
void RegisterDebugComponents();
// In debug mode (the basic configuration's isDebugMode), starts the debug console once the first
// scene of `runtime` has loaded, fits it to the screen and lists the game's options in it.
void InstallDebugConsole(Engine::Runtime& runtime);
// What the start-up hook runs (also for tests).
void StartDebugConsole();

}  // namespace Tarn
