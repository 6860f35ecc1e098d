/*
 * Hooks the debug console into start-up and fills it with the game's options. StartDebugConsole
 * can run more than once: it leaves early when the console already exists.
 */
#include "tarn/game/flow/DebugConsoleRegister.h"

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/framework/devtools/DebugConsole.h"
#include "tarn/game/flow/DebugConsoleOptions.h"
#include "tarn/game/flow/DebugConsoleSupporter.h"
#include "tarn/game/flow/DebugMenu.h"

namespace Tarn {

void RegisterDebugComponents() { Engine::ComponentRegistry::Instance().Register<DebugMenu>("DebugMenu"); }

void StartDebugConsole() {
    QV::BasicConfig* basic = QV::BasicConfig::Instance();
    // Without a configuration the console stays off.
    if (!basic || !basic->IsDebugMode()) return;
    if (QV::DebugConsole::IsInitialized()) return;
    QV::DebugConsole::Init();
    // Needs Init() first, because it looks up the console's root object by name.
    DebugConsoleSupporter::Setup();
    QV::DebugConsole::AddOptionContainer(DebugConsoleOptions::Current());
}

void InstallDebugConsole(Engine::Runtime& runtime) { runtime.afterSceneLoad().Add([] { StartDebugConsole(); }); }

}  // namespace Tarn
