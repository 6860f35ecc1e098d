#pragma once
#include <memory>
#include <string>

#include "tarn/engine/bundle/AssetBundle.h"
#include "tarn/framework/assets/ResourceLoaderInterfaces.h"

namespace QV::AssetBundle {

// Bundles by URL below a root, through the legacy cached download (version 0). A handle's
// disposal unloads its bundle together with the assets loaded from it.
class ResourceLoaderAssetBundle : public IResourceLoader<Engine::AssetBundle> {
public:
    ResourceLoaderAssetBundle() = default;

    virtual const std::string& UrlRoot() const { return urlRoot; }
    void SetUrlRoot(std::string value) { urlRoot = std::move(value); }

    // All subscribers of the returned observable share one fetch and get the same bundle.
    Engine::Observable<ResourceHandle<Engine::AssetBundle>> LoadAsync(const std::string& name) override;
    // Bundles cannot be fetched synchronously: throws std::logic_error.
    ResourceHandle<Engine::AssetBundle> Load(const std::string& name) override;

    // The root and the name joined by "/" (none added after a root that ends with it).
    static std::string PathJoin(const std::string& root, const std::string& name);

private:
    std::string urlRoot;
};

}  // namespace QV::AssetBundle
