#include "game/flow/BootScene.h"

#include "game/flow/SceneLoader.h"

namespace Tarn {

namespace {
int g_initializeCount = 0;
}

int BootScene::InitializeCount() { return g_initializeCount; }
void BootScene::ResetInitializeCount() { g_initializeCount = 0; }

void BootScene::Initialize(Callback /*callBackOnLoaded*/) {
    ++g_initializeCount;
    // The boot scene never reports itself ready, so its OnLoadEnded never runs.
    if (auto* loader = SceneLoader::Instance()) loader->ChangeScene(SceneName::MainGame, nullptr, nullptr);
}

}  // namespace Tarn
