/*
 * Wires the game into the engine: it registers component types, installs the start-up hooks on a
 * runtime and checks that the configuration loads. InstallGame runs the registration first and
 * then the installers, while CheckGameContent is a separate step that returns the first logged
 * error. The links between sound, scene loading and sharing are set as callbacks.
 */
#include "game/GameSetup.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Content.h"
#include "engine/anim/Register.h"
#include "engine/audio/Register.h"
#include "engine/content/Register.h"
#include "engine/input/Register.h"
#include "engine/physics/Register.h"
#include "engine/render/Register.h"
#include "engine/ui/Register.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/core/BasicConfig.h"
#include "game/data/DebugConfig.h"
#include "game/data/GameConfig.h"
#include "framework/assets/Register.h"
#include "framework/core/Register.h"
#include "framework/devtools/Register.h"
#include "framework/network/Register.h"
#include "game/flow/BootScene.h"
#include "game/flow/DesktopKeys.h"
#include "game/flow/DebugConsoleRegister.h"
#include "game/flow/MainGameScene.h"
#include "game/data/MasterDataManager.h"
#include "game/gimmicks/GimmickRegister.h"
#include "game/level/LevelRegister.h"
#include "game/gimmicks/ProducerRegister.h"
#include "game/services/AppPause.h"
#include "game/services/ServicesRegister.h"
#include "game/stage/PlayerRegister.h"
#include "game/flow/RuntimeInitializer.h"
#include "game/flow/SceneLoader.h"
#include "game/services/ShareConfig.h"
#include "game/services/SoundManager.h"
#include "framework/core/PluginManager.h"
#include "game/ui/LoadingView.h"
#include "game/ui/MainUiRegister.h"
#include "game/services/SoundRegister.h"

namespace Tarn {

void InstallSceneChangeSoundStop() {
    // This only stores a callback; the scene loader's hook is set when a sound manager is
    // announced and cleared when null is announced.
    SoundManager::instanceChanged = [](SoundManager* manager) {
        if (!manager) {
            SceneLoader::stopSoundOnSceneChange = nullptr;
            return;
        }
        SceneLoader::stopSoundOnSceneChange = [] {
            // The manager is looked up again at each scene change in place of capturing the
            // pointer, which could outlive the object.
            if (SoundManager* sound = SoundManager::Instance()) {
                sound->StopBGM();
                sound->StopSE();
            }
        };
    };
}

void RegisterGameComponents() {
    InstallSceneChangeSoundStop();
    QV::PluginManager::SetShareAddressSource([] {
        // Looked up inside the callback, so each call reads the current ShareConfig.
        const ShareConfig* config = ShareConfig::Instance();
        return QV::PluginManager::ShareAddresses{config->postToTwitterBaseUrl, config->postTextToLineBaseUrl};
    });
    Engine::RegisterContentComponents();
    Engine::RegisterInputComponents();
    Engine::RegisterPhysicsComponents();
    Engine::RegisterAnimComponents();
    Engine::RegisterRenderComponents();
    Engine::RegisterAudioComponents();
    Engine::RegisterUiComponents();
    RegisterSoundComponents();
    QV::RegisterCoreComponents();
    RegisterMasterDataComponents();
    QV::Network::RegisterNetworkComponents();
    QV::AssetBundle::RegisterAssetBundleDecoders();
    QV::RegisterDevtoolsComponents();
    RegisterServiceComponents();
    RegisterPlayerComponents();
    RegisterProducerComponents();
    RegisterDebugComponents();
    RegisterLevelComponents();
    RegisterMainUiComponents();
    auto& r = Engine::ComponentRegistry::Instance();
    r.Register<SceneLoader>("SceneLoader");
    r.Register<BootScene>("BootScene");
    r.Register<MainGameScene>("MainGameScene");
    r.Register<LoadingView>("LoadingView");
}

void InstallGame(Engine::Runtime& runtime) {
    RegisterGameComponents();
    Engine::Content::Install(runtime);
    // Scenes can also come from loaded asset bundles; the content folder stays the fallback.
    QV::AssetBundle::InstallBundleScenes(runtime);
    RuntimeInitializer::Install(runtime);
    AppPause::Install(runtime);
    DesktopKeys::Install(runtime);
    QV::Network::InstallNetwork(runtime);
    QV::InstallDevtools(runtime);
    InstallDebugConsole(runtime);
}

bool CheckGameContent(std::string& error) {
    std::string first;
    // Keeps the earliest line at Error level or above; once first holds text, later errors are
    // ignored.
    const int sink = Engine::Log::AddSink([&first](Engine::LogLevel level, std::string_view line) {
        if (level >= Engine::LogLevel::Error && first.empty()) first = line;
    });
    // The && stops at the first null instance, so those after it are not requested; with
    // BasicConfig null, MasterDataManager is not asked for.
    const bool loaded = GameConfig::Instance() && DebugConfig::Instance() && QV::BasicConfig::Instance() &&
                        MasterDataManager::Instance();
    // Must happen before the return, because the sink refers to the local first.
    Engine::Log::RemoveSink(sink);
    // Covers a null instance that logged nothing. The other way round, an error logged while all
    // four instances exist still makes the check fail.
    if (first.empty() && !loaded) first = "the game's configuration could not be loaded";
    // Assigned on success too, which clears any text the caller left in error.
    error = first;
    return error.empty();
}

}  // namespace Tarn
