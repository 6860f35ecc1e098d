#include "game/GameSetup.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Content.h"
#include "engine/content/Register.h"
#include "engine/core/Runtime.h"
#include "game/flow/BootScene.h"
#include "game/flow/RuntimeInitializer.h"
#include "game/flow/SceneLoader.h"
#include "game/ui/LoadingView.h"

namespace Tarn {

void RegisterGameComponents() {
    Engine::RegisterContentComponents();
    auto& r = Engine::ComponentRegistry::Instance();
    r.Register<SceneLoader>("SceneLoader");
    r.Register<BootScene>("BootScene");
    r.Register<LoadingView>("LoadingView");
}

void InstallGame(Engine::Runtime& runtime) {
    RegisterGameComponents();
    Engine::Content::Install(runtime);
    RuntimeInitializer::Install(runtime);
}

}  // namespace Tarn
