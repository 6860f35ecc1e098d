/*
 * Fetches manifests and bundles with legacy downloads that are polled from frame steps. Each
 * method creates its download, then registers a step that returns false while there is more to
 * wait for and true once it has reported the outcome. The lambdas hold the download by shared
 * pointer, which keeps it alive after the method has returned. Manifest steps end when the
 * download is done, while the bundle step can also end through its StallWatch.
 */
#include "tarn/framework/assets/AssetLoaderFromStreamingAssets.h"

#include "tarn/engine/bundle/LegacyDownload.h"
#include "tarn/framework/assets/SourceFetch.h"

namespace QV::AssetBundle {

void AssetLoaderFromStreamingAssets::LoadCustomManifest(
    const std::string& url, std::function<void(std::shared_ptr<CustomAssetBundleManifest>)> completedEvent,
    ErrorCallback errorEvent) {
    auto download = std::make_shared<Engine::LegacyDownload>(url);
    AddFrameStep([download, completedEvent, errorEvent] {
        if (!download->isDone()) return false;
        // A missing file gives no bytes, and no bytes hold no manifest.
        auto manifest = detail::ManifestFrom(download->bytes());
        if (!manifest) {
            if (errorEvent) errorEvent(AssetBundleException(ErrorType::Null));
        } else if (completedEvent) {
            completedEvent(manifest);
        }
        return true;
    });
}

void AssetLoaderFromStreamingAssets::LoadManifest(const std::string& url, BundleCallback completedEvent, ErrorCallback errorEvent) {
    auto download = std::make_shared<Engine::LegacyDownload>(url);
    AddFrameStep([download, completedEvent, errorEvent] {
        if (!download->isDone()) return false;
        if (auto bundle = download->assetBundle()) {
            if (completedEvent) completedEvent(bundle);
        } else if (errorEvent) {
            errorEvent(AssetBundleException(ErrorType::Null));
        }
        return true;
    });
}

void AssetLoaderFromStreamingAssets::LoadBundle(const std::shared_ptr<CachedAssetBundleData>& record,
                                                BundleCallback completedEvent, ErrorCallback errorEvent) {
    auto download = std::make_shared<Engine::LegacyDownload>(GetAssetBundleDownloadUrl(record->AssetBundleName()));
    auto watch = std::make_shared<StallWatch>();
    // Capturing the record keeps it alive for the watch for as long as the step exists, whatever
    // other holders do meanwhile.
    AddFrameStep([download, record, watch, completedEvent, errorEvent] {
        // Read once, so that the watch and the choice of failure below judge the same state.
        const bool done = download->isDone();
        if (!watch->Step(download->progress(), done, *record)) return false;
        std::shared_ptr<Engine::AssetBundle> bundle = done ? download->assetBundle() : nullptr;
        // Step can return true for an unfinished download, which gives Timeout. A finished one
        // without a bundle gives Null.
        ErrorType failure = !done ? ErrorType::Timeout : (bundle ? ErrorType::None : ErrorType::Null);
        // The bundle has to be taken before this, and the callbacks run after it, so a callback
        // that starts another load finds this download already disposed.
        download->Dispose();
        if (failure != ErrorType::None) {
            if (errorEvent) errorEvent(AssetBundleException(failure));
        } else if (completedEvent) {
            completedEvent(bundle);
        }
        return true;
    });
}

}  // namespace QV::AssetBundle
