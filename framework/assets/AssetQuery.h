#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/bundle/AssetBundle.h"

namespace QV::AssetBundle {

namespace detail {
// The file of the built-in resources folder for `resourcePath` ("Resources/<path>.json", else a
// file of that folder named <last segment>.<any extension>), relative to the content root.
bool ResolveResourceFile(const std::string& resourcePath, std::string& relative, std::string& error);
}  // namespace detail

// Which asset type a load asks for, and how to find one of it: the loaders work on any type, so
// the type travels with the request as these two functions.
struct AssetQuery {
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<void>(Engine::AssetBundle& bundle, const std::string& name)> fromBundle;
    std::function<std::shared_ptr<void>(const std::string& resourcePath, std::string& error)> fromResources;

    template <class T>
    static AssetQuery Of() {
        AssetQuery q;
        q.type = typeid(T);
        q.fromBundle = [](Engine::AssetBundle& bundle, const std::string& name) -> std::shared_ptr<void> {
            return bundle.LoadAsset<T>(name);
        };
        q.fromResources = [](const std::string& path, std::string& error) -> std::shared_ptr<void> {
            std::string relative;
            if (!detail::ResolveResourceFile(path, relative, error)) return nullptr;
            return Engine::Assets::LoadFile<T>(relative, error);
        };
        return q;
    }
};

}  // namespace QV::AssetBundle
