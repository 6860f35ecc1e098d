#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/core/Log.h"
#include "tarn/framework/assets/AssetLoader.h"
#include "tarn/framework/assets/DisposableResource.h"
#include "tarn/framework/assets/ResourceLoaderInterfaces.h"

namespace QV::AssetBundle {

// Assets of one bundle through the facade. A handle holds one reference of the bundle and gives
// it back when disposed.
template <class T>
class ResourceLoaderFromAssetLoader : public IOptimizedResourceLoader<T> {
public:
    explicit ResourceLoaderFromAssetLoader(std::string assetBundleName, bool unlodFlag = true)
        : assetBundleName(std::move(assetBundleName)), unloadFlag(unlodFlag) {}

    // None for a missing asset; else a handle whose disposal releases one reference of the bundle.
    static ResourceHandle<T> CreateDisposableAsset(const std::shared_ptr<T>& asset, const std::string& name, bool unloadFlag) {
        if (!asset) return nullptr;
        return DisposableResource::Create<T>(Engine::Disposable([name, unloadFlag] { AssetLoader::UnloadAsset(name, false, unloadFlag); }),
                                             asset);
    }

    Engine::Observable<ResourceHandle<T>> LoadAsync(const std::string& name) override {
        std::string bundle = assetBundleName;
        bool flag = unloadFlag;
        return AssetLoader::LoadAsObservable<T>(bundle, name, false).Select([bundle, flag](const std::shared_ptr<T>& asset) {
            return CreateDisposableAsset(asset, bundle, flag);
        });
    }

    // The bundle is requested once for all names and its reference is returned as soon as the
    // assets are handed out, so these handles hold none: disposing them releases nothing that
    // belongs to other holders of the bundle.
    Engine::Observable<std::vector<ResourceHandle<T>>> LoadAsync(const std::vector<std::string>& names) override {
        return AssetLoader::LoadAsObservable<T>(assetBundleName, names).Select([](const std::vector<std::shared_ptr<T>>& assets) {
            std::vector<ResourceHandle<T>> out;
            for (auto& a : assets) out.push_back(a ? DisposableResource::Create<T>(Engine::Disposable::Empty(), a) : nullptr);
            return out;
        });
    }

    ResourceHandle<T> Load(const std::string& name) override {
        Engine::Log::Error("not support assetbundle sync load");
        return nullptr;
    }

    const std::string& AssetBundleName() const { return assetBundleName; }

private:
    const std::string assetBundleName;
    const bool unloadFlag;
};

}  // namespace QV::AssetBundle
