/*
 * Fetches manifests and bundles with web requests that are sent at once and then polled from frame
 * steps. A loaded manifest supplies the version hash and the size limit for later bundle requests;
 * without one, bundles load with a default hash and no limit. Bundle requests are watched for
 * stalls, log their error text and are disposed before the callbacks run.
 */
#include "tarn/framework/assets/AssetLoaderFromWebRequest.h"

#include "tarn/engine/bundle/BundleRequest.h"
#include "tarn/framework/assets/AssetBundleLog.h"
#include "tarn/framework/assets/SourceFetch.h"

namespace QV::AssetBundle {

void AssetLoaderFromWebRequest::LoadManifest(const std::string& url, BundleCallback completedEvent, ErrorCallback errorEvent) {
    auto request = Engine::BundleRequest::GetAssetBundle(ManifestBundleUrl(url, std::time(nullptr)));
    request->Send();
    AddFrameStep([request, completedEvent, errorEvent] {
        if (!request->isDone()) return false;
        // A network error is reported as NotFound here, while LoadBundle takes its error type from
        // detail::NetworkFailure().
        if (request->isNetworkError()) {
            if (errorEvent) errorEvent(AssetBundleException(ErrorType::NotFound));
        } else if (auto bundle = request->assetBundle()) {
            if (completedEvent) completedEvent(bundle);
        } else if (errorEvent) {
            errorEvent(AssetBundleException(ErrorType::Null));
        }
        return true;
    });
}

void AssetLoaderFromWebRequest::LoadBundle(const std::shared_ptr<CachedAssetBundleData>& record, BundleCallback completedEvent,
                                           ErrorCallback errorEvent) {
    const std::string url = GetAssetBundleDownloadUrl(record->AssetBundleName());
    const Engine::Hash128 version = Manifest() ? Manifest()->GetAssetBundleHash(record->AssetBundleName()) : Engine::Hash128{};
    auto request = Engine::BundleRequest::GetAssetBundle(url, version, 0);
    // The manifest says how large the bundle is: an answer beyond that is not the bundle.
    if (Manifest()) {
        const std::int64_t size = Manifest()->GetAssetBundleFileSize(record->AssetBundleName());
        // A size of zero or less sets no limit. The test also guards the cast: -1 would become
        // 18446744073709551615 as an unsigned value.
        if (size > 0) request->SetMaxBytes(static_cast<std::uint64_t>(size));
    }
    // The limit is set before sending, so it is in place before any data arrives.
    request->Send();
    auto watch = std::make_shared<StallWatch>();
    AddFrameStep([request, record, watch, completedEvent, errorEvent] {
        const bool done = request->isDone();
        if (!watch->Step(request->downloadProgress(), done, *record)) return false;
        ErrorType failure = ErrorType::None;
        std::shared_ptr<Engine::AssetBundle> bundle;
        // The order matters: an unfinished request is a stall and is not asked for its result, and
        // the bundle is fetched only when there was no network error. In both failing cases the
        // bundle stays null.
        if (!done) failure = ErrorType::Timeout;
        else if (request->isNetworkError()) failure = detail::NetworkFailure();
        else if (!(bundle = request->assetBundle())) failure = ErrorType::Null;
        // This must precede Dispose because the text is read from the request. A failure without
        // text adds no log entry.
        if (failure != ErrorType::None && !request->error().empty())
            AssetBundleLog::Add(record->AssetBundleName() + ": " + request->error());
        request->Dispose();
        if (failure != ErrorType::None) {
            if (errorEvent) errorEvent(AssetBundleException(failure));
        } else if (completedEvent) {
            completedEvent(bundle);
        }
        return true;
    });
}

}  // namespace QV::AssetBundle
