#pragma once
#include "tarn/framework/assets/OptimizedAssetLoaderBase.h"

namespace QV::AssetBundle {

// Loads bundles from a server through the newer web request facility and the download cache.
class AssetLoaderFromWebRequest : public OptimizedAssetLoaderBase {
public:
    static AssetLoaderFromWebRequest* CreateInstance() { return SourceInstance<AssetLoaderFromWebRequest>::Create(); }
    static AssetLoaderFromWebRequest* Instance() { return SourceInstance<AssetLoaderFromWebRequest>::Get(); }

protected:
    void LoadManifest(const std::string& url, BundleCallback completedEvent, ErrorCallback errorEvent) override;
    void LoadBundle(const std::shared_ptr<CachedAssetBundleData>& cachedAssetData, BundleCallback completedEvent,
                    ErrorCallback errorEvent) override;
    void ClearInstance() override { SourceInstance<AssetLoaderFromWebRequest>::Clear(); }
};

}  // namespace QV::AssetBundle
