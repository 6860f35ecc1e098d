#pragma once
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/framework/assets/AssetQuery.h"
#include "tarn/framework/assets/DisposableResource.h"
#include "tarn/framework/assets/ResourceLoaderInterfaces.h"
#include "tarn/framework/assets/ShareReplay.h"

namespace QV::AssetBundle {

// Assets of the built-in resources folder below a root folder. A name with nothing behind it
// gives a null handle, not an error.
template <class T>
class ResourcesDirLoader : public IResourceLoader<T> {
public:
    explicit ResourcesDirLoader(std::optional<std::string> rootDir = std::string()) {
        if (!rootDir) throw std::invalid_argument("rootDir");
        this->rootDir = *rootDir;
    }

    std::string PathOf(const std::string& name) const {
        if (rootDir.empty()) return name;
        return rootDir.back() == '/' ? rootDir + name : rootDir + "/" + name;
    }

    // Answers on the next frame; shared by its subscribers.
    Engine::Observable<ResourceHandle<T>> LoadAsync(const std::string& name) override {
        std::string path = PathOf(name);
        auto load = Engine::Observable<ResourceHandle<T>>([path](Engine::Observer<ResourceHandle<T>> o) {
            return Engine::Rx::TimerFrame(1).Subscribe([o, path](const Engine::Unit&) {
                std::string error;
                ResourceHandle<T> handle;
                if (!Find(path, handle, error)) {
                    Engine::Log::Warning(error);
                    o.onError(std::make_exception_ptr(std::runtime_error(error)));
                    return;
                }
                o.onNext(handle);
                o.onCompleted();
            });
        });
        return detail::ShareReplay(load);
    }

    ResourceHandle<T> Load(const std::string& name) override {
        std::string error;
        ResourceHandle<T> handle;
        if (!Find(PathOf(name), handle, error)) Engine::Log::Warning(error);
        return handle;
    }

    // None for a missing resource; else a handle whose disposal frees the asset from memory
    // once nobody else holds it.
    static ResourceHandle<T> CreateDiposableAsset(std::shared_ptr<T> resource) {
        if (!resource) return nullptr;
        auto holder = std::make_shared<std::shared_ptr<T>>(std::move(resource));
        return DisposableResource::Create<T>(
            [holder] {
                holder->reset();
                Engine::Assets::UnloadUnused();
            },
            [holder] { return *holder; });
    }

private:
    // False only for a resource that exists but cannot be read.
    static bool Find(const std::string& path, ResourceHandle<T>& out, std::string& error) {
        std::string relative, why;
        if (!detail::ResolveResourceFile(path, relative, why)) return true;  // nothing there
        auto asset = Engine::Assets::LoadFile<T>(relative, error);
        if (!asset) return false;
        out = CreateDiposableAsset(std::move(asset));
        return true;
    }

    std::string rootDir;
};

}  // namespace QV::AssetBundle
