/*
 * Adapts a bundle already in memory to the loader interface. Both load paths return a handle with
 * an empty disposal, and a missing bundle gives a handle whose asset is null, not a null handle.
 * Callers therefore have to check the asset inside the handle.
 */
#pragma once
#include <memory>
#include <string>

#include "tarn/engine/bundle/AssetBundle.h"
#include "tarn/framework/assets/DisposableResource.h"
#include "tarn/framework/assets/ResourceLoaderInterfaces.h"

namespace QV::AssetBundle {

// Assets of a bundle object the caller holds. Disposing a handle does nothing: the bundle, and
// what was loaded from it, belong to the caller.
template <class T>
class ResourceLoaderFromAssetBundle : public IResourceLoader<T> {
public:
    explicit ResourceLoaderFromAssetBundle(std::shared_ptr<Engine::AssetBundle> assetBundle) : assetBundle(std::move(assetBundle)) {}

    Engine::Observable<ResourceHandle<T>> LoadAsync(const std::string& name) override {
        // Copied so that the observable keeps the bundle object alive by itself and does not
        // depend on this loader still existing.
        auto bundle = assetBundle;
        return Engine::Observable<ResourceHandle<T>>([bundle, name](Engine::Observer<ResourceHandle<T>> o) {
            // Disposing the subscription does not stop the bundle's load; it sets this flag, and
            // the continuation then drops the answer.
            auto stopped = std::make_shared<bool>(false);
            if (!bundle) {
                o.onNext(DisposableResource::Create<T>(Engine::Disposable::Empty(), nullptr));
                o.onCompleted();
                return Engine::Disposable::Empty();
            }
            bundle->LoadAssetAsync<T>(name).ContinueWith([o, stopped](const Engine::Task<std::shared_ptr<T>>& t) {
                if (*stopped) return;
                // A faulted task is delivered as a null asset followed by normal completion, so
                // subscribers get no onError for it.
                o.onNext(DisposableResource::Create<T>(Engine::Disposable::Empty(), t.IsFaulted() ? nullptr : t.Result()));
                o.onCompleted();
            });
            return Engine::Disposable([stopped] { *stopped = true; });
        });
    }

    ResourceHandle<T> Load(const std::string& name) override {
        return DisposableResource::Create<T>(Engine::Disposable::Empty(), assetBundle ? assetBundle->LoadAsset<T>(name) : nullptr);
    }

private:
    std::shared_ptr<Engine::AssetBundle> assetBundle;
};

}  // namespace QV::AssetBundle
