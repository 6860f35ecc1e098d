#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/bundle/AssetBundle.h"
#include "tarn/framework/assets/AssetBundleException.h"

namespace QV::AssetBundle {

class CustomAssetBundleManifest;

using BundleCallback = std::function<void(const std::shared_ptr<Engine::AssetBundle>&)>;

// The record of one requested bundle: its holders (reference count), the listeners waiting for
// it, the records of its dependencies, and the bundle once loaded.
class CachedAssetBundleData : public std::enable_shared_from_this<CachedAssetBundleData> {
public:
    CachedAssetBundleData(std::string assetBundleName, BundleCallback completedEvent, ErrorCallback errorEvent,
                          RetryHandlingDelegate retryHandlingEvent);
    CachedAssetBundleData(std::string assetBundleName, std::vector<std::shared_ptr<CachedAssetBundleData>> dependenciesAssets,
                          BundleCallback completedEvent, ErrorCallback errorEvent, RetryHandlingDelegate retryHandlingEvent);

    const std::string& AssetBundleName() const { return assetBundleName_; }
    int ReferenceCount() const { return referenceCount_; }
    const RetryHandlingDelegate& RetryHandlingEvent() const { return retryHandlingEvent_; }
    bool IsStartLoading() const { return isStartLoading_; }
    void SetIsStartLoading(bool value) { isStartLoading_ = value; }
    float Progress() const { return progress_; }
    void SetProgress(float value) { progress_ = value; }

    bool IsLoadCompleted() const { return assetBundle_ != nullptr; }
    bool IsError() const { return isError_; }
    bool IsReleased() const { return referenceCount_ <= 0; }
    // 1 once loaded, 0 before loading started; else the mean of the dependencies' and its own.
    float TotalProgress() const;

    const std::shared_ptr<Engine::AssetBundle>& AssetBundle() const { return assetBundle_; }
    const std::vector<std::shared_ptr<CachedAssetBundleData>>& DependenciesAssets() const { return dependenciesAssets_; }

    // One more holder: called back at once when loaded, else when the bundle arrives or fails.
    void Register(BundleCallback completedEvent, ErrorCallback errorEvent);
    void LoadCompleted(std::shared_ptr<Engine::AssetBundle> bundle);
    void Error(const AssetBundleException& exception);
    // One holder fewer (all of them with isForceRelease). When none is left, the dependencies
    // lose one each and the bundle is unloaded (with the assets loaded from it when unloadFlag);
    // returns the records that were released by this call.
    std::vector<std::shared_ptr<CachedAssetBundleData>> Release(bool unloadFlag, bool isForceRelease = false);

    // The lower-cased name followed by the configured file-name extension.
    std::string GetFilename(const CustomAssetBundleManifest* assetBundleManifest) const;

private:
    std::shared_ptr<Engine::AssetBundle> assetBundle_;
    std::vector<BundleCallback> completedEvent_;
    std::vector<ErrorCallback> errorEvent_;
    bool isError_ = false;
    std::vector<std::shared_ptr<CachedAssetBundleData>> dependenciesAssets_;
    std::string assetBundleName_;
    int referenceCount_ = 1;
    RetryHandlingDelegate retryHandlingEvent_;
    bool isStartLoading_ = false;
    float progress_ = 0;
};

}  // namespace QV::AssetBundle
