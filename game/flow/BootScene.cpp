/*
 * Starts the ad, analytics and social services in a fixed order, then asks the scene loader for
 * the main game. Later steps do not depend on the earlier services' callbacks.
 */
#include "tarn/game/flow/BootScene.h"

#include "tarn/engine/services/SocialSdk.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/flow/SceneLoader.h"
#include "tarn/game/services/ATTManager.h"
#include "tarn/game/services/AdNetworkManager.h"
#include "tarn/game/services/EventAnalyticsManager.h"
#include "tarn/game/services/ProgressionAnalyticsManager.h"

namespace Tarn {

namespace {
// Kept outside the component, so the count goes on when the boot scene is entered again, as the
// debug console's ReturnTitle does.
int g_initializeCount = 0;
}

int BootScene::InitializeCount() { return g_initializeCount; }
void BootScene::ResetInitializeCount() { g_initializeCount = 0; }

void BootScene::Initialize(Callback /*callBackOnLoaded*/) {
    ++g_initializeCount;

    ATTManager::Instance();

    if (auto* ads = AdNetworkManager::Instance()) {
        ads->Initialize();
        ads->LoadBanner([] {
            // Looks the manager up again, because it may be gone by the time the banner has
            // loaded.
            if (auto* manager = AdNetworkManager::Instance()) manager->ShowBanner();
        });
    }

    EventAnalyticsManager::Initialize([] { EventAnalyticsManager::SendBootEvent(); }, nullptr);

    QV::BasicConfig* basic = QV::BasicConfig::Instance();
    // A missing configuration counts as not being in debug mode, so the SDK is still started.
    if (!(basic && basic->IsDebugMode())) {
        Engine::SocialSdk::Get().Init([] { Engine::SocialSdk::Get().ActivateApp(); });
    }

    ProgressionAnalyticsManager::Initialize();
    ProgressionAnalyticsManager::SendBootEvent();

    // The boot scene never reports itself ready, so its OnLoadEnded never runs.
    if (auto* loader = SceneLoader::Instance()) loader->ChangeScene(SceneName::MainGame, nullptr, nullptr);
}

}  // namespace Tarn
