#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Scene.h"
#include "tarn/framework/assets/AssetBundleException.h"
#include "tarn/framework/assets/AssetQuery.h"
#include "tarn/framework/assets/CachedAssetBundleData.h"
#include "tarn/framework/assets/CustomAssetBundleManifest.h"

namespace QV::AssetBundle {

using AssetCallback = std::function<void(const std::shared_ptr<void>&)>;
using SceneCallback = std::function<void(Engine::Scene*)>;

// The loader behind the AssetLoader facade: owns the manifest, the queue of bundle records, the
// per-frame request pump (one bundle at a time, in queue order), the deferred loads and the
// failure handling. The sources derive from it and fetch manifests and bundles.
class AssetLoaderBase : public Engine::Component {
public:
    ~AssetLoaderBase() override;

    // Deferred loads are queued, or some record's bundle is not loaded yet.
    virtual bool IsLoading() const;
    // The failure being handled now (the queue waits while there is one).
    virtual const std::optional<AssetBundleException>& Exception() const { return exception_; }

    // The asset `assetName` of type T from the bundle (slot 4).
    template <class T>
    void Load(const std::string& assetBundleName, const std::string& assetName, bool isAutoUnload,
              std::function<void(const std::shared_ptr<T>&)> completedEvent, ErrorCallback errorEvent,
              RetryHandlingDelegate retryHandlingEvent = {}) {
        LoadAsset(assetBundleName, assetName, AssetQuery::Of<T>(), isAutoUnload, Typed<T>(std::move(completedEvent)),
                  std::move(errorEvent), std::move(retryHandlingEvent));
    }
    // The bundle's main asset: the one named after the text after the bundle name's last "/" (slot 5).
    template <class T>
    void Load(const std::string& assetBundleName, bool isAutoUnload, std::function<void(const std::shared_ptr<T>&)> completedEvent,
              ErrorCallback errorEvent, RetryHandlingDelegate retryHandlingEvent = {}) {
        LoadMainAsset(assetBundleName, AssetQuery::Of<T>(), isAutoUnload, Typed<T>(std::move(completedEvent)),
                      std::move(errorEvent), std::move(retryHandlingEvent));
    }

    virtual void LoadAsset(const std::string& assetBundleName, const std::string& assetName, const AssetQuery& query,
                           bool isAutoUnload, AssetCallback completedEvent, ErrorCallback errorEvent,
                           RetryHandlingDelegate retryHandlingEvent) = 0;
    virtual void LoadMainAsset(const std::string& assetBundleName, const AssetQuery& query, bool isAutoUnload,
                               AssetCallback completedEvent, ErrorCallback errorEvent, RetryHandlingDelegate retryHandlingEvent) = 0;
    virtual void LoadScene(const std::string& assetBundleName, const std::string& sceneName,
                           Engine::LoadSceneMode sceneMode = Engine::LoadSceneMode::Additive, SceneCallback completedEvent = {},
                           ErrorCallback errorEvent = {}) = 0;

    // Fetches the custom manifest and starts the pump; at once when a manifest is held.
    virtual void Initialize(std::function<void()> completedEvent, ErrorCallback errorEvent);
    virtual void UnloadScene(const std::string& assetBundleName, const std::string& sceneName, bool isUnloadScene,
                             std::function<void()> completedEvent);
    // Fetches the bundle into the download cache and releases it at once.
    virtual std::shared_ptr<CachedAssetBundleData> Download(const std::string& assetBundleName, std::function<void()> completedEvent,
                                                            ErrorCallback errorEvent = {}, RetryHandlingDelegate retryHandlingEvent = {});
    // 1 in a frame in which a load started or ended, 0 when idle, else the progress of the load.
    virtual float DownloadProgress();
    virtual float DownloadProgress(const std::string& assetBundleName);
    virtual bool IsAlreadyDownloaded(const std::string& assetBundleName, bool isDependencies = false);
    // Releases every record, drops the manifest and every deferred load.
    virtual void Release();

    // One holder of the bundle lets go (all of them with isForceRelease).
    void Unload(const std::string& mainAssetBundle, bool isForceRelease = false, bool unloadFlag = false);

    const std::vector<std::shared_ptr<CachedAssetBundleData>>& CachedAssetList() const { return cachedAssetList_; }
    const CustomAssetBundleManifest* Manifest() const { return assetBundleManifest_.get(); }

    // Runs `step` once in every frame of this loader's update (after the pump) until it returns
    // true. Fetches are polled this way, so they end with the loader.
    void AddFrameStep(std::function<bool()> step);

    // The deferred-load queue shared by every loader.
    static bool HasManifestLoadedDelegates();
    static void ClearManifestLoadedEvent();

protected:
    virtual void SetException(std::optional<AssetBundleException> exception) { exception_ = std::move(exception); }

    // Fetches the platform's own manifest bundle (nothing in the framework calls it).
    virtual void LoadManifest(const std::string& url, BundleCallback completedEvent, ErrorCallback errorEvent) = 0;
    virtual void LoadCustomManifest(const std::string& url,
                                    std::function<void(std::shared_ptr<CustomAssetBundleManifest>)> completedEvent,
                                    ErrorCallback errorEvent) = 0;
    virtual void LoadBundle(const std::shared_ptr<CachedAssetBundleData>& cachedAssetData, BundleCallback completedEvent,
                            ErrorCallback errorEvent) = 0;

    // The base URL joined with the lower-cased name.
    std::string GetAssetBundleUrl(const std::string& assetBundleName) const;
    // Where the sources download the bundle from: the base URL joined with its file name.
    std::string GetAssetBundleDownloadUrl(const std::string& assetBundleName) const;
    void StartRequest();
    std::shared_ptr<CachedAssetBundleData> Request(const std::string& assetBundleName, BundleCallback completedEvent,
                                                   ErrorCallback errorEvent, RetryHandlingDelegate retryHandlingEvent = {});
    void LoadFile(const std::string& assetBundleName, const std::string& assetName, const AssetQuery& query, bool isAutoUnload,
                  AssetCallback completedEvent, ErrorCallback errorEvent, RetryHandlingDelegate retryHandlingEvent);
    void LoadSceneFile(const std::string& assetBundleName, const std::string& sceneName, Engine::LoadSceneMode sceneMode,
                       SceneCallback completedEvent, ErrorCallback errorEvent);
    // Queues a deferred load; it runs on this loader in the first frame in which it holds a manifest.
    void SetManifestLoadedDelegate(ManifestLoadedDelegate manifestLoadedEvent);
    std::vector<std::string> GetDependenciesBundleName(const std::string& mainAssetBundleName) const;

    void Update() override;

    template <class T>
    static AssetCallback Typed(std::function<void(const std::shared_ptr<T>&)> fn) {
        return [fn = std::move(fn)](const std::shared_ptr<void>& p) {
            if (fn) fn(std::static_pointer_cast<T>(p));
        };
    }

private:
    void RunDeferredLoads();
    void PumpBundleQueue();
    void RunFrameSteps();
    void SetLoadingAssetFlag(const std::shared_ptr<CachedAssetBundleData>& asset);
    std::shared_ptr<CachedAssetBundleData> FindRecord(const std::string& assetBundleName) const;
    std::shared_ptr<CachedAssetBundleData> RequestInner(const std::string& assetBundleName, BundleCallback completedEvent,
                                                        ErrorCallback errorEvent, RetryHandlingDelegate retryHandlingEvent,
                                                        std::vector<std::string>& requesting);
    void OnBundleFailed(const std::shared_ptr<CachedAssetBundleData>& record, const AssetBundleException& ex);

    std::optional<AssetBundleException> exception_;
    std::shared_ptr<CustomAssetBundleManifest> assetBundleManifest_;
    std::vector<std::shared_ptr<CachedAssetBundleData>> cachedAssetList_;
    std::shared_ptr<CachedAssetBundleData> loadingAsset_;
    std::shared_ptr<CachedAssetBundleData> previousAsset_;
    bool pumpRunning_ = false;
    std::vector<std::function<bool()>> frameSteps_;
};

}  // namespace QV::AssetBundle
