#pragma once
#include "tarn/framework/assets/OptimizedAssetLoaderBase.h"

namespace QV::AssetBundle {

// Loads bundles from a server through the legacy download facility and its cache. The facade
// never makes it; callers who want it create it.
class AssetLoaderFromWWW : public OptimizedAssetLoaderBase {
public:
    static AssetLoaderFromWWW* CreateInstance() { return SourceInstance<AssetLoaderFromWWW>::Create(); }
    static AssetLoaderFromWWW* Instance() { return SourceInstance<AssetLoaderFromWWW>::Get(); }

protected:
    void LoadManifest(const std::string& url, BundleCallback completedEvent, ErrorCallback errorEvent) override;
    void LoadBundle(const std::shared_ptr<CachedAssetBundleData>& cachedAssetData, BundleCallback completedEvent,
                    ErrorCallback errorEvent) override;
    void ClearInstance() override { SourceInstance<AssetLoaderFromWWW>::Clear(); }
};

}  // namespace QV::AssetBundle
