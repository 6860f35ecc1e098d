/*
 * Fetches manifests and bundles from a server with legacy downloads, polled from frame steps that
 * return true once they have reported. The manifest comes first in practice, because bundle loads
 * take their version hash from it. Bundle downloads go through the cache-aware call and a
 * StallWatch, while the manifest is a plain download whose URL is built with the current time.
 */
#include "tarn/framework/assets/AssetLoaderFromWWW.h"

#include "tarn/engine/bundle/LegacyDownload.h"
#include "tarn/framework/assets/SourceFetch.h"

namespace QV::AssetBundle {

void AssetLoaderFromWWW::LoadManifest(const std::string& url, BundleCallback completedEvent, ErrorCallback errorEvent) {
    auto download = std::make_shared<Engine::LegacyDownload>(ManifestBundleUrl(url, std::time(nullptr)));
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

void AssetLoaderFromWWW::LoadBundle(const std::shared_ptr<CachedAssetBundleData>& record, BundleCallback completedEvent,
                                    ErrorCallback errorEvent) {
    const std::string url = GetAssetBundleDownloadUrl(record->AssetBundleName());
    // Without a manifest the version is a default-constructed hash, so the load still goes ahead.
    const Engine::Hash128 version = Manifest() ? Manifest()->GetAssetBundleHash(record->AssetBundleName()) : Engine::Hash128{};
    auto download = Engine::LegacyDownload::LoadFromCacheOrDownload(url, version);
    auto watch = std::make_shared<StallWatch>();
    AddFrameStep([download, record, watch, completedEvent, errorEvent] {
        if (!watch->Step(download->progress(), download->isDone(), *record)) return false;
        // A stalled download is judged by its state at this moment: no error text and no bundle.
        ErrorType failure = ErrorType::None;
        std::shared_ptr<Engine::AssetBundle> bundle;
        // The error text is checked first, and the bundle is asked for only when that text is
        // empty. On a network failure the bundle pointer therefore stays null.
        if (!download->error().empty()) failure = detail::NetworkFailure();
        else if (!(bundle = download->assetBundle())) failure = ErrorType::Null;
        // Both the error text and the bundle are read before disposal, and the listeners are
        // called after it.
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
