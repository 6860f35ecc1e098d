/*
 * Fetches a bundle by polling a cached download once per frame and hands it out in a handle that
 * unloads it on disposal. The URL is fixed when LoadAsync is called, the download starts at the
 * first subscription, and ShareReplay spreads its result over the subscribers of that observable.
 */
#include "tarn/framework/assets/ResourceLoaderAssetBundle.h"

#include <stdexcept>

#include "tarn/engine/bundle/LegacyDownload.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/framework/assets/DisposableResource.h"
#include "tarn/framework/assets/ShareReplay.h"

namespace QV::AssetBundle {

std::string ResourceLoaderAssetBundle::PathJoin(const std::string& root, const std::string& name) {
    // With either side empty the other is returned alone, so an unset root leaves the name as the
    // whole URL.
    if (root.empty()) return name;
    if (name.empty()) return root;
    return root.back() == '/' ? root + name : root + "/" + name;
}

Engine::Observable<ResourceHandle<Engine::AssetBundle>> ResourceLoaderAssetBundle::LoadAsync(const std::string& name) {
    using Handle = ResourceHandle<Engine::AssetBundle>;
    const std::string url = PathJoin(UrlRoot(), name);
    auto fetch = Engine::Observable<Handle>([url](Engine::Observer<Handle> o) {
        auto download = Engine::LegacyDownload::LoadFromCacheOrDownload(url, Engine::Hash128{});
        // Boxed because the callback has to end its own subscription, which is assigned only after
        // Subscribe returns.
        auto poll = std::make_shared<Engine::Disposable>();
        *poll = Engine::Rx::EveryUpdate().Subscribe([o, download, poll](const Engine::Unit&) {
            if (!download->isDone()) return;
            // Polling stops before anything is emitted, so a finished download is reported once.
            poll->Dispose();
            if (!download->error().empty()) {
                o.onError(std::make_exception_ptr(std::runtime_error(download->url() + ": " + download->error())));
                return;
            }
            auto bundle = download->assetBundle();
            o.onNext(DisposableResource::Create<Engine::AssetBundle>(Engine::Disposable([bundle] {
                                                                         // Passing true also unloads the assets loaded from
                                                                         // the bundle, so they must be out of use before the
                                                                         // handle is disposed.
                                                                         if (bundle) bundle->Unload(true);
                                                                     }),
                                                                     bundle));
            o.onCompleted();
        });
        return Engine::Disposable([poll, download] {
            poll->Dispose();
            download->Dispose();
        });
    });
    // Sharing covers this one observable only; a second LoadAsync call for the same name builds
    // another fetch.
    return detail::ShareReplay(fetch);
}

ResourceHandle<Engine::AssetBundle> ResourceLoaderAssetBundle::Load(const std::string& name) {
    throw std::logic_error("ResourceLoaderAssetBundle: bundles cannot be loaded synchronously");
}

}  // namespace QV::AssetBundle
