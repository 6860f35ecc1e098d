/*
 * Starts the debug console from the after-scene-load hook, in debug mode only, and connects it
 * with the game's options.
 */
#include "game/flow/DebugConsoleRegister.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Runtime.h"
#include "framework/core/BasicConfig.h"
#include "framework/devtools/DebugConsole.h"
#include "game/flow/DebugConsoleOptions.h"
#include "game/flow/DebugConsoleSupporter.h"
#include "game/flow/DebugMenu.h"

namespace Tarn {

void RegisterDebugComponents() { Engine::ComponentRegistry::Instance().Register<DebugMenu>("DebugMenu"); }

void StartDebugConsole() {
    QV::BasicConfig* basic = QV::BasicConfig::Instance();
    if (!basic || !basic->IsDebugMode()) return;
    // A repeated call ends here, so the options are not added twice.
    if (QV::DebugConsole::IsInitialized()) return;
    QV::DebugConsole::Init();
    // Setup looks the console's root up by name, so it comes after Init().
    DebugConsoleSupporter::Setup();
    QV::DebugConsole::AddOptionContainer(DebugConsoleOptions::Current());
}

void InstallDebugConsole(Engine::Runtime& runtime) { runtime.afterSceneLoad().Add([] { StartDebugConsole(); }); }

}  // namespace Tarn
