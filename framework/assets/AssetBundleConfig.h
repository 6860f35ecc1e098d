#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace QV::AssetBundle {

// Where bundles come from.
enum class LoadType : std::int32_t {
    Network = 0,          // a server
    StreamingAssets = 1,  // the app's read-only streaming-assets folder
    ResourcesLoad = 2,    // no bundles: assets come from the built-in resources folder
};

// The asset loader's configuration asset ("QV.AssetBundle.Config" in the built-in resources
// folder). The statics read the fields of Instance(); while the asset is missing they read as
// the defaults below (no server, no folder, no time-out).
class AssetBundleConfig {
public:
    static constexpr const char* ConfigName = "QV.AssetBundle.Config";

    // The held asset, or the one loaded now; null (one error line per attempt) while it is
    // missing, so that the next access tries again.
    static AssetBundleConfig* Instance();
    // Replaces the held asset (tests, tools); null makes the next access load it again.
    static void SetInstance(std::shared_ptr<AssetBundleConfig> config);

    static QV::AssetBundle::LoadType LoadType();
    static std::string AssetBundleFolderName();
    static std::string DefaultServerAddress();
    static float TimeOutSeconds();
    static std::string FilenameExtension();
    static std::string CustomManifestExtension();
    // The run-time override when set and not empty, else defaultAssetVersion.
    static std::string AssetVersion();
    static void SetAssetVersion(std::optional<std::string> version);

    template <class V>
    void VisitFields(V& v) {
        v("loadType", loadType);
        v("assetBundleFolderName", assetBundleFolderName);
        v("defaultServerAddress", defaultServerAddress);
        v("timeOutSeconds", timeOutSeconds);
        v("defaultAssetVersion", defaultAssetVersion);
        v("filenameExtension", filenameExtension);
        v("customManifestExtension", customManifestExtension);
    }

    QV::AssetBundle::LoadType loadType = QV::AssetBundle::LoadType::Network;
    std::string assetBundleFolderName;
    std::string defaultServerAddress;
    float timeOutSeconds = 0;
    std::string defaultAssetVersion;
    std::string filenameExtension;
    std::string customManifestExtension;
};

}  // namespace QV::AssetBundle
