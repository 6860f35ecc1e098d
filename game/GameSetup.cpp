/*
 * Wires the game together at start and checks its content. InstallGame registers the component
 * types, then attaches content, flow, network and debugging services to the runtime.
 * CheckGameContent asks for the configurations, then walks the asset catalogue, the templates and
 * the scenes, and last tests the save key. Each stage runs only if the earlier ones found nothing,
 * so the caller gets the first problem as text. The content walk reads its folder from the current
 * runtime, which must therefore exist.
 */
#include "tarn/game/GameSetup.h"

#include <algorithm>
#include <filesystem>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/SceneFile.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/content/TemplateCheck.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/game/data/InitializeObjectData.h"

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/anim/Register.h"
#include "tarn/engine/audio/Register.h"
#include "tarn/engine/content/Register.h"
#include "tarn/engine/input/Register.h"
#include "tarn/engine/physics/Register.h"
#include "tarn/engine/render/Register.h"
#include "tarn/engine/ui/Register.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/framework/assets/Register.h"
#include "tarn/framework/core/Register.h"
#include "tarn/framework/devtools/Register.h"
#include "tarn/framework/network/Register.h"
#include "tarn/game/flow/BootScene.h"
#include "tarn/game/flow/DesktopKeys.h"
#include "tarn/game/flow/DebugConsoleRegister.h"
#include "tarn/game/flow/MainGameScene.h"
#include "tarn/game/data/MasterDataManager.h"
#include "tarn/game/gimmicks/GimmickRegister.h"
#include "tarn/game/level/LevelRegister.h"
#include "tarn/game/gimmicks/ProducerRegister.h"
#include "tarn/game/services/AppPause.h"
#include "tarn/game/services/ServicesRegister.h"
#include "tarn/game/stage/PlayerRegister.h"
#include "tarn/game/flow/RuntimeInitializer.h"
#include "tarn/game/flow/SceneLoader.h"
#include "tarn/game/services/ShareConfig.h"
#include "tarn/game/services/SoundManager.h"
#include "tarn/framework/core/PluginManager.h"
#include "tarn/game/ui/LoadingView.h"
#include "tarn/game/ui/MainUiRegister.h"
#include "tarn/game/services/SoundRegister.h"

namespace Tarn {

// Puts the stop hook into SceneLoader when the handler is given a sound manager and takes it out
// when given null. Nothing is hooked up until SoundManager calls the handler.
void InstallSceneChangeSoundStop() {
    SoundManager::instanceChanged = [](SoundManager* manager) {
        if (!manager) {
            SceneLoader::stopSoundOnSceneChange = nullptr;
            return;
        }
        // The manager is looked up again on each call instead of capturing the pointer, which
        // could be gone by then.
        SceneLoader::stopSoundOnSceneChange = [] {
            if (SoundManager* sound = SoundManager::Instance()) {
                sound->StopBGM();
                sound->StopSE();
            }
        };
    };
}

void RegisterGameComponents() {
    InstallSceneChangeSoundStop();
    // The config is read when the addresses are asked for, not during registration.
    QV::PluginManager::SetShareAddressSource([] {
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
    // Registration precedes the installs, so the component types are in the registry when those
    // run.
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

namespace {

// Every file the catalogue names exists; every template it names, the objects the game makes at
// start and every scene read and would build (checked without making their objects).
bool CheckScenesAndTemplates(std::string& error) {
    const std::string root = Engine::Runtime::Current().options().contentPath;
    Engine::TemplateCheck check;
    const std::string templates = root + "/templates/";
    for (const std::string& address : Engine::Assets::Addresses()) {
        std::string file, why;
        // An address that resolves to no file fails for sounds as well; the exemption below covers
        // only a file that does not exist.
        if (!Engine::Assets::FileOf(address, file, why)) {
            error = "catalogue: " + address + ": " + why;
            return false;
        }
        std::error_code ec;
        // A sound that is missing only stays silent (reported once when first played).
        if (!address.starts_with("Sound/") && !std::filesystem::is_regular_file(file, ec)) {
            error = "catalogue: " + address + ": the file " + file + " does not exist";
            return false;
        }
        // The template folder also holds materials, meshes and animators, each read by its own loader.
        if (!file.starts_with(templates) || address.starts_with("Materials/") || address.starts_with("Meshes/") ||
            address.starts_with("Animators/"))
            continue;
        // The || keeps the checker from being handed a null template; either way, why holds the
        // text to report.
        auto t = Engine::Assets::Load<Engine::Template>(address, why);
        if (!t || !check.Check(t, why)) {
            error = address + ": " + why;
            return false;
        }
    }
    std::string why;
    auto initial = Engine::Assets::Load<InitializeObjectData>(RuntimeInitializer::Asset_Path(), why);
    if (!initial) {
        error = RuntimeInitializer::Asset_Path() + ": " + why;
        return false;
    }
    std::vector<std::filesystem::path> scenes;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root + "/scenes", ec))
        if (entry.path().extension() == ".json") scenes.push_back(entry.path());
    // Directory order is unspecified; sorting makes the first failing scene, and so the reported
    // error, the same from run to run.
    std::sort(scenes.begin(), scenes.end());
    for (const auto& path : scenes) {
        // Read through the content store: the scenes that load next find it already read.
        std::shared_ptr<Engine::SceneFile> scene = Engine::Content::SceneFileOf(path.stem().string(), why);
        if (!scene || !check.Check(*scene, why)) {
            error = why;
            return false;
        }
    }
    return true;
}

}  // namespace

bool CheckGameContent(std::string& error) {
    std::string first;
    // The sink keeps the first line logged at Error or above while the configurations load, so
    // such a line fails the check even if all four load. It captures a local by reference and must
    // be removed before this function returns.
    const int sink = Engine::Log::AddSink([&first](Engine::LogLevel level, std::string_view line) {
        if (level >= Engine::LogLevel::Error && first.empty()) first = line;
    });
    // The && stops at the first configuration that gives null, so the later ones are not asked
    // for.
    const bool loaded = GameConfig::Instance() && DebugConfig::Instance() && QV::BasicConfig::Instance() &&
                        MasterDataManager::Instance();
    Engine::Log::RemoveSink(sink);
    if (first.empty() && !loaded) first = "the game's configuration could not be loaded";
    // Every save would fail with an unusable key, and the next start would be back at stage 1.
    if (first.empty() && loaded) {
        std::string contentError;
        if (!CheckScenesAndTemplates(contentError)) first = contentError;
    }
    // An empty text here means that the configurations loaded, since a failed load has set one
    // above; the BasicConfig pointer was therefore not null.
    if (first.empty()) {
        std::string keyError;
        if (!QV::BasicConfig::Instance()->CheckEncryptHashKey(keyError)) first = keyError;
    }
    // Assigned on success too, so text the caller passed in does not survive and turn into a
    // failure.
    error = first;
    return error.empty();
}

}  // namespace Tarn
