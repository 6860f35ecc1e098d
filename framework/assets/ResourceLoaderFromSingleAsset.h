#pragma once
#include <optional>
#include <string>

#include "tarn/framework/assets/ResourceLoaderFromAssetLoader.h"

namespace QV::AssetBundle {

// The main asset of the bundle each name names (below an optional root folder): the name
// "icon" with the root "ui/" loads the asset icon of the bundle ui/icon.
template <class T>
class ResourceLoaderFromSingleAsset : public IResourceLoader<T> {
public:
    explicit ResourceLoaderFromSingleAsset(std::optional<std::string> rootDir = std::nullopt, bool unlodFlag = true)
        : rootDir(std::move(rootDir)), unloadFlag(unlodFlag) {}

    std::string PathOf(const std::string& name) const {
        if (!rootDir) return name;
        std::string root = *rootDir;
        while (!root.empty() && root.back() == '/') root.pop_back();
        std::size_t start = 0;
        while (start < name.size() && name[start] == '/') ++start;
        return root + "/" + name.substr(start);
    }

    Engine::Observable<ResourceHandle<T>> LoadAsync(const std::string& name) override {
        std::string path = PathOf(name);
        bool flag = unloadFlag;
        return AssetLoader::LoadAsObservable<T>(path, false).Select([path, flag](const std::shared_ptr<T>& asset) {
            return ResourceLoaderFromAssetLoader<T>::CreateDisposableAsset(asset, path, flag);
        });
    }

    ResourceHandle<T> Load(const std::string& name) override {
        Engine::Log::Error("ResourceLoaderFromSingleAsset: not support assetbundle sync load");
        return nullptr;
    }

private:
    const std::optional<std::string> rootDir;
    const bool unloadFlag;
};

}  // namespace QV::AssetBundle
