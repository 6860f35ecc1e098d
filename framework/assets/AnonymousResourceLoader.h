/*
 * Adapts two callables to the IResourceLoader interface, so that a loader needs no subclass of its
 * own. Each method hands the name on unchanged and returns what its callable gives back.
 */
#pragma once
#include <functional>
#include <string>

#include "tarn/framework/assets/ResourceLoaderInterfaces.h"

namespace QV::AssetBundle {

// A loader made of two functions (see ResourceLoader::Create).
template <class T>
class AnonymousResourceLoader : public IResourceLoader<T> {
public:
    using AsyncFn = std::function<Engine::Observable<ResourceHandle<T>>(const std::string&)>;
    using SyncFn = std::function<ResourceHandle<T>(const std::string&)>;

    AnonymousResourceLoader(AsyncFn async, SyncFn sync) : async(std::move(async)), sync(std::move(sync)) {}

    // Neither callable is checked: calling an empty one throws std::bad_function_call here, not in
    // the constructor.
    Engine::Observable<ResourceHandle<T>> LoadAsync(const std::string& name) override { return async(name); }
    ResourceHandle<T> Load(const std::string& name) override { return sync(name); }

private:
    AsyncFn async;
    SyncFn sync;
};

}  // namespace QV::AssetBundle
