/*
 * Serves asset requests from built-in resources, so the bundle side of the interface is reduced to
 * fixed answers and empty hooks. Asset loads go by a resource path and the AssetQuery, whose
 * fromResources function finds and reads the file for the requested type. LoadResources carries an
 * index for working through the list that VariantPaths builds. The count of loads in flight is
 * static, so it belongs to the class and not to one instance.
 */
#pragma once
#include "tarn/framework/assets/AssetLoaderBase.h"
#include "tarn/framework/assets/OptimizedAssetLoaderBase.h"

namespace QV::AssetBundle {

// Loads plain assets from the built-in resources folder behind the bundle interface: no
// manifest, no bundles, no queue. A missing asset is looked for under the configured variants
// before it fails.
class AssetLoaderFromResources : public AssetLoaderBase {
public:
    static AssetLoaderFromResources* CreateInstance() { return SourceInstance<AssetLoaderFromResources>::Create(); }
    static AssetLoaderFromResources* Instance() { return SourceInstance<AssetLoaderFromResources>::Get(); }
    // Resource loads in flight.
    static int LoadingCount();

    bool IsLoading() const override;
    void LoadAsset(const std::string& assetBundleName, const std::string& assetName, const AssetQuery& query, bool isAutoUnload,
                   AssetCallback completedEvent, ErrorCallback errorEvent, RetryHandlingDelegate retryHandlingEvent) override;
    void LoadMainAsset(const std::string& assetBundleName, const AssetQuery& query, bool isAutoUnload,
                       AssetCallback completedEvent, ErrorCallback errorEvent, RetryHandlingDelegate retryHandlingEvent) override;
    void LoadScene(const std::string& assetBundleName, const std::string& sceneName, Engine::LoadSceneMode sceneMode,
                   SceneCallback completedEvent, ErrorCallback errorEvent) override;
    void Initialize(std::function<void()> completedEvent, ErrorCallback errorEvent) override;
    void UnloadScene(const std::string& assetBundleName, const std::string& sceneName, bool isUnloadScene,
                     std::function<void()> completedEvent) override;
    // Default arguments are chosen by the static type of the caller's pointer, so changing them
    // here affects only calls made through this class, not those made through the base.
    std::shared_ptr<CachedAssetBundleData> Download(const std::string& assetBundleName, std::function<void()> completedEvent,
                                                    ErrorCallback errorEvent = {}, RetryHandlingDelegate retryHandlingEvent = {}) override;
    // Reports 1 for every name, known or not, since nothing is transferred. Overriding one
    // overload hides the base's others, so the using declaration after it has to stay.
    float DownloadProgress(const std::string& assetBundleName) override { return 1.f; }
    using AssetLoaderBase::DownloadProgress;
    // False for every name, even though DownloadProgress reports 1, so the two answers must not be
    // combined to judge whether an asset exists.
    bool IsAlreadyDownloaded(const std::string& assetBundleName, bool isDependencies = false) override { return false; }
    void Release() override;

    // The paths a missing resource is looked for under, in order (the first being the path itself).
    static std::vector<std::string> VariantPaths(const std::string& resourcePath, const std::vector<std::string>& variants);

protected:
    // The three empty overrides call neither callback, so no code may wait on them for completion
    // or failure.
    void LoadManifest(const std::string&, BundleCallback, ErrorCallback) override {}
    void LoadCustomManifest(const std::string&, std::function<void(std::shared_ptr<CustomAssetBundleManifest>)>,
                            ErrorCallback) override {}
    void LoadBundle(const std::shared_ptr<CachedAssetBundleData>&, BundleCallback, ErrorCallback) override {}

private:
    // The default index 0 matches the first entry of VariantPaths, the path itself. On a miss,
    // query.fromResources returns null and fills in an error text.
    void LoadResources(const std::string& resourcePath, const AssetQuery& query, AssetCallback completedEvent,
                       ErrorCallback errorEvent, std::size_t variantIndex = 0);
};

}  // namespace QV::AssetBundle
