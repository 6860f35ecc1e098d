/*
 * Turns public load calls into bundle requests that wait for the manifest. Each load settles the
 * bundle name first, then hands SetManifestLoadedDelegate a closure that holds copies of its
 * arguments and later calls LoadFile, LoadSceneFile or LoadFiles. LoadFiles takes several assets
 * out of one requested bundle and decides between the success and error callbacks. The rest are
 * helpers for derived sources: fetching the custom manifest, building the manifest URL, watching a
 * download for stalls and tearing the source down.
 */
#include "tarn/framework/assets/OptimizedAssetLoaderBase.h"

#include "tarn/engine/bundle/BundleRequest.h"
#include "tarn/engine/core/Time.h"
#include "tarn/framework/assets/AssetBundleConfig.h"
#include "tarn/framework/assets/AssetBundleLog.h"
#include "tarn/framework/assets/SourceFetch.h"
#include "tarn/framework/assets/StringExtensions.h"

namespace QV::AssetBundle {

namespace {
// The part after the last slash, so "ui/Hero" gives "Hero"; a name without a slash comes back
// whole, and one that ends in a slash gives an empty string.
std::string LastSegment(const std::string& name) {
    auto slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}
}  // namespace

void OptimizedAssetLoaderBase::LoadCustomManifest(const std::string& url,
                                                  std::function<void(std::shared_ptr<CustomAssetBundleManifest>)> completedEvent,
                                                  ErrorCallback errorEvent) {
    auto request = Engine::BundleRequest::Get(url);
    request->Send();
    // Polls the request: the step answers false while it is still running and true after the
    // outcome has been reported. The closure shares ownership of the request, which keeps it alive
    // between frames.
    AddFrameStep([request, completedEvent, errorEvent] {
        if (!request->isDone()) return false;
        std::shared_ptr<CustomAssetBundleManifest> manifest;
        ErrorType failure = ErrorType::None;
        if (request->isNetworkError() || request->isHttpError()) failure = ErrorType::NotFound;
        else if (!(manifest = detail::ManifestFrom(request->data()))) failure = ErrorType::Null;
        // Decided: the request lets go of its bytes before the callbacks run on.
        request->Dispose();
        if (failure != ErrorType::None) {
            if (errorEvent) errorEvent(AssetBundleException(failure));
        } else if (completedEvent) {
            completedEvent(manifest);
        }
        return true;
    });
}

std::string OptimizedAssetLoaderBase::PassedName(const std::string& assetBundleName) const {
    return StringExtensions::ToLower(assetBundleName);
}

void OptimizedAssetLoaderBase::LoadAsset(const std::string& assetBundleName, const std::string& assetName,
                                         const AssetQuery& query, bool isAutoUnload, AssetCallback completedEvent,
                                         ErrorCallback errorEvent, RetryHandlingDelegate retryHandlingEvent) {
    std::string name = PassedName(assetBundleName);
    // The arguments are captured by value because the closure may run long after the caller's
    // references have ended.
    SetManifestLoadedDelegate([this, name, assetName, query, isAutoUnload, completedEvent, errorEvent, retryHandlingEvent] {
        LoadFile(name, assetName, query, isAutoUnload, completedEvent, errorEvent, retryHandlingEvent);
    });
}

void OptimizedAssetLoaderBase::LoadMainAsset(const std::string& assetBundleName, const AssetQuery& query, bool isAutoUnload,
                                             AssetCallback completedEvent, ErrorCallback errorEvent,
                                             RetryHandlingDelegate retryHandlingEvent) {
    // The asset name is cut from the name as given, before LoadAsset passes the bundle name
    // through PassedName. With the lower-casing version here, "UI/Hero" asks bundle "ui/hero" for
    // asset "Hero", which keeps its case.
    LoadAsset(assetBundleName, LastSegment(assetBundleName), query, isAutoUnload, std::move(completedEvent),
              std::move(errorEvent), std::move(retryHandlingEvent));
}

void OptimizedAssetLoaderBase::LoadScene(const std::string& assetBundleName, const std::string& sceneName,
                                         Engine::LoadSceneMode sceneMode, SceneCallback completedEvent, ErrorCallback errorEvent) {
    std::string name = PassedName(assetBundleName);
    SetManifestLoadedDelegate([this, name, sceneName, sceneMode, completedEvent, errorEvent] {
        LoadSceneFile(name, sceneName, sceneMode, completedEvent, errorEvent);
    });
}

void OptimizedAssetLoaderBase::LoadAssets(const std::string& assetBundleName, const std::vector<std::string>& assetNames,
                                          const AssetQuery& query, bool isAutoUnload, AssetsCallback completedEvent,
                                          ErrorCallback errorEvent, RetryHandlingDelegate retryHandlingEvent) {
    // Lower-cases directly instead of calling PassedName, so an override of PassedName has no
    // effect on loads of several assets.
    std::string name = StringExtensions::ToLower(assetBundleName);
    SetManifestLoadedDelegate([this, name, assetNames, query, isAutoUnload, completedEvent, errorEvent, retryHandlingEvent] {
        LoadFiles(name, assetNames, query, isAutoUnload, completedEvent, errorEvent, retryHandlingEvent);
    });
}

void OptimizedAssetLoaderBase::LoadFiles(const std::string& assetBundleName, const std::vector<std::string>& assetNames,
                                         const AssetQuery& query, bool isAutoUnload, AssetsCallback completedEvent,
                                         ErrorCallback errorEvent, RetryHandlingDelegate retryHandlingEvent) {
    // The callbacks can outlive this component, so they hold a Ref and test it before calling
    // Unload.
    Engine::Ref<AssetLoaderBase> self(this);
    Request(
        assetBundleName,
        [self, assetBundleName, assetNames, query, isAutoUnload, completedEvent, errorEvent](
            const std::shared_ptr<Engine::AssetBundle>& bundle) {
            std::vector<std::shared_ptr<void>> items;
            bool any = false;
            for (const auto& n : assetNames) {
                // A missing asset still pushes a null, which keeps element i matched to name i.
                // One asset found is enough for success: with three names and only the second
                // present, the caller gets {null, asset, null}. An empty name list finds nothing
                // and so takes the error path.
                items.push_back(bundle ? query.fromBundle(*bundle, n) : nullptr);
                any = any || items.back();
            }
            if (any) {
                if (completedEvent) completedEvent(items);
            } else {
                if (errorEvent) errorEvent(AssetBundleException(ErrorType::Null));
                AssetBundleLog::Error("Null", assetBundleName);
            }
            // Unloading comes after the callback, so the caller receives its assets while the
            // bundle is still held.
            if (isAutoUnload && self) self->Unload(assetBundleName, false, false);
        },
        [self, assetBundleName, errorEvent](const AssetBundleException& ex) {
            // A failed request gives the bundle up whatever isAutoUnload says, and does so before
            // the caller hears of the error.
            if (self) self->Unload(assetBundleName, false, false);
            if (errorEvent) errorEvent(ex);
        },
        std::move(retryHandlingEvent));
}

void OptimizedAssetLoaderBase::Release() {
    AssetLoaderBase::Release();
    // The instance is cleared before the object is destroyed, so the singleton no longer refers to
    // a source that is on its way out.
    ClearInstance();
    if (gameObject()) Engine::Destroy(gameObject());
}

std::string OptimizedAssetLoaderBase::ManifestBundleUrl(const std::string& url, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    // The stamp has 14 digits, which with the terminating zero take 15 of the 16 bytes. The URL
    // passed in must not have a query of its own, since "?t=" is appended as it stands.
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    return url + "?t=" + stamp;
}

// Called once per frame, as it adds the frame's delta time whenever progress has not moved. With a
// time-out of 10 seconds and frames of 0.5, the twentieth unchanged step in a row reaches 10 and
// returns true. A true result does not say which case applied, so the caller must check done
// itself; the record's progress is not updated on that last step.
bool OptimizedAssetLoaderBase::StallWatch::Step(float requestProgress, bool done, CachedAssetBundleData& record) {
    if (requestProgress != progress) {
        progress = requestProgress;
        stopTime = 0;
    } else {
        stopTime += Engine::Time::deltaTime();
    }
    if (!done && stopTime < AssetBundleConfig::TimeOutSeconds()) {
        record.SetProgress(requestProgress);
        return false;
    }
    return true;
}

}  // namespace QV::AssetBundle
