#pragma once
#include "tarn/framework/assets/OptimizedAssetLoaderBase.h"

namespace QV::AssetBundle {

// Loads bundles from the app's read-only streaming-assets folder through the legacy download
// facility (no cache). Single loads pass the bundle name on unchanged.
class AssetLoaderFromStreamingAssets : public OptimizedAssetLoaderBase {
public:
    static AssetLoaderFromStreamingAssets* CreateInstance() { return SourceInstance<AssetLoaderFromStreamingAssets>::Create(); }
    static AssetLoaderFromStreamingAssets* Instance() { return SourceInstance<AssetLoaderFromStreamingAssets>::Get(); }

protected:
    void LoadManifest(const std::string& url, BundleCallback completedEvent, ErrorCallback errorEvent) override;
    void LoadCustomManifest(const std::string& url, std::function<void(std::shared_ptr<CustomAssetBundleManifest>)> completedEvent,
                            ErrorCallback errorEvent) override;
    void LoadBundle(const std::shared_ptr<CachedAssetBundleData>& cachedAssetData, BundleCallback completedEvent,
                    ErrorCallback errorEvent) override;
    void ClearInstance() override { SourceInstance<AssetLoaderFromStreamingAssets>::Clear(); }
    std::string PassedName(const std::string& assetBundleName) const override { return assetBundleName; }
};

}  // namespace QV::AssetBundle
