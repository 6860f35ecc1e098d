/*
 * Answers configuration questions from the one asset that Engine::ConfigAsset holds, or from a
 * default-constructed configuration while there is none. The asset is looked up again on every
 * read, so a replaced one counts from the next call. The asset version has a second source: a
 * choice kept with the current runtime, which is asked before the asset.
 */
#include "tarn/framework/assets/AssetBundleConfig.h"

#include "tarn/engine/content/ConfigAsset.h"
#include "tarn/engine/core/Runtime.h"

namespace QV::AssetBundle {

namespace {
// The version the game chose for this run.
struct ChosenVersion {
    // None and an empty string both mean that no choice was made.
    std::optional<std::string> version;
};
const AssetBundleConfig& OrDefaults() {
    static const AssetBundleConfig defaults;
    AssetBundleConfig* c = AssetBundleConfig::Instance();
    // The reference may point into the held asset, which SetInstance() can replace, so the getters
    // copy the field out at once.
    return c ? *c : defaults;
}
}  // namespace

AssetBundleConfig* AssetBundleConfig::Instance() { return Engine::ConfigAsset<AssetBundleConfig>::Get(ConfigName); }

void AssetBundleConfig::SetInstance(std::shared_ptr<AssetBundleConfig> config) {
    Engine::ConfigAsset<AssetBundleConfig>::Set(std::move(config));
}

LoadType AssetBundleConfig::LoadType() { return OrDefaults().loadType; }
std::string AssetBundleConfig::AssetBundleFolderName() { return OrDefaults().assetBundleFolderName; }
std::string AssetBundleConfig::DefaultServerAddress() { return OrDefaults().defaultServerAddress; }
float AssetBundleConfig::TimeOutSeconds() { return OrDefaults().timeOutSeconds; }
std::string AssetBundleConfig::FilenameExtension() { return OrDefaults().filenameExtension; }
std::string AssetBundleConfig::CustomManifestExtension() { return OrDefaults().customManifestExtension; }

std::string AssetBundleConfig::AssetVersion() {
    auto* chosen = Engine::FindCurrentService<ChosenVersion>();
    if (chosen && chosen->version && !chosen->version->empty()) return *chosen->version;
    return OrDefaults().defaultAssetVersion;
}

void AssetBundleConfig::SetAssetVersion(std::optional<std::string> version) {
    Engine::CurrentService<ChosenVersion>().version = std::move(version);
}

}  // namespace QV::AssetBundle
