#include "framework/assets/AssetBundleConfig.h"

#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"

namespace QV::AssetBundle {

namespace {
struct State {
    std::shared_ptr<AssetBundleConfig> instance;
    std::optional<std::string> assetVersion;
    bool resetRegistered = false;
};
State& S() {
    static State s;
    if (!s.resetRegistered) {
        s.resetRegistered = true;
        Engine::Runtime::OnShutdown([] {
            S().instance.reset();
            S().assetVersion.reset();
        });
    }
    return s;
}
const AssetBundleConfig& OrDefaults() {
    static const AssetBundleConfig defaults;
    AssetBundleConfig* c = AssetBundleConfig::Instance();
    return c ? *c : defaults;
}
}  // namespace

AssetBundleConfig* AssetBundleConfig::Instance() {
    auto& s = S();
    if (!s.instance && Engine::Runtime::TryCurrent()) s.instance = Engine::Resources::Load<AssetBundleConfig>(ConfigName);
    return s.instance.get();
}

void AssetBundleConfig::SetInstance(std::shared_ptr<AssetBundleConfig> config) { S().instance = std::move(config); }

LoadType AssetBundleConfig::LoadType() { return OrDefaults().loadType; }
std::string AssetBundleConfig::AssetBundleFolderName() { return OrDefaults().assetBundleFolderName; }
std::string AssetBundleConfig::DefaultServerAddress() { return OrDefaults().defaultServerAddress; }
float AssetBundleConfig::TimeOutSeconds() { return OrDefaults().timeOutSeconds; }
std::string AssetBundleConfig::FilenameExtension() { return OrDefaults().filenameExtension; }
std::string AssetBundleConfig::CustomManifestExtension() { return OrDefaults().customManifestExtension; }

std::string AssetBundleConfig::AssetVersion() {
    auto& s = S();
    if (s.assetVersion && !s.assetVersion->empty()) return *s.assetVersion;
    return OrDefaults().defaultAssetVersion;
}

void AssetBundleConfig::SetAssetVersion(std::optional<std::string> version) { S().assetVersion = std::move(version); }

}  // namespace QV::AssetBundle
