/*
 * Wraps another resource loader with a name-to-handle map. A lookup hit returns the stored handle;
 * a miss goes to the source, and CacheAndCreateDisposableResouce then stores a handle without
 * cleanup and gives the caller the owner handle. Map and mutex sit in a shared State, so pending
 * loads and owner handles can reach them independently of the loader object. The lock covers only
 * map access, never loading or disposal.
 */
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "tarn/framework/assets/DisposableResource.h"
#include "tarn/framework/assets/ResourceLoaderInterfaces.h"
#include "tarn/framework/assets/ShareReplay.h"

namespace QV::AssetBundle {

// A cache owned by the first holder: the first caller of a name gets the owner handle and
// decides when the resource goes; later callers get a cached handle whose disposal does nothing,
// until the owner handle is disposed.
template <class T>
class CachedResourceLoader : public ICachedResourceLoader<T> {
public:
    explicit CachedResourceLoader(std::shared_ptr<IResourceLoader<T>> source) : source(std::move(source)), state(std::make_shared<State>()) {}

    Engine::Observable<ResourceHandle<T>> LoadAsync(const std::string& name) override {
        if (auto cached = Find(name)) return Engine::Rx::Return<ResourceHandle<T>>(cached);
        // Captured instead of this, so a load that finishes after the loader is destroyed still
        // has a valid map.
        auto st = state;
        // The Select step changes the cache, so its result is shared. Run again for a second
        // subscriber, it would find the entry made by the first and dispose the resource it was
        // given. An empty name is rejected only in this step, after the source has answered.
        return detail::ShareReplay(source->LoadAsync(name).Select(
            [st, name](const ResourceHandle<T>& r) { return CacheAndCreateDisposableResouce(st, r, name); }));
    }

    ResourceHandle<T> Load(const std::string& name) override {
        if (name.empty()) throw std::invalid_argument("name");
        if (auto cached = Find(name)) return cached;
        return CacheAndCreateDisposableResouce(state, source->Load(name), name);
    }

    void UnloadAll() override {
        std::map<std::string, ResourceHandle<T>> all;
        {
            std::lock_guard lock(state->mutex);
            // Swapping under the lock empties the cache in one step. The handles are disposed
            // after unlocking, because std::mutex is not recursive and disposal code might call
            // back into the loader.
            all.swap(state->cache);
        }
        for (auto& [n, h] : all) h->Dispose();
    }

private:
    struct State {
        std::mutex mutex;
        std::map<std::string, ResourceHandle<T>> cache;
    };

    ResourceHandle<T> Find(const std::string& name) const {
        std::lock_guard lock(state->mutex);
        auto it = state->cache.find(name);
        return it == state->cache.end() ? nullptr : it->second;
    }

    static ResourceHandle<T> CacheAndCreateDisposableResouce(const std::shared_ptr<State>& st, const ResourceHandle<T>& resource,
                                                             const std::string& name) {
        if (name.empty()) throw std::invalid_argument("name");
        // A null result from the source is passed on and not cached, so the next request for that
        // name asks the source again.
        if (!resource) return nullptr;
        ResourceHandle<T> cached;
        {
            std::lock_guard lock(st->mutex);
            auto it = st->cache.find(name);
            if (it == st->cache.end()) {
                st->cache[name] = DisposableResource::Create<T>(Engine::Disposable::Empty(), resource->Value());
            } else {
                cached = it->second;
            }
        }
        // Two callers can both miss and load the same name. The later one to arrive here disposes
        // its own copy and gets the handle already stored.
        if (cached) {
            resource->Dispose();
            return cached;
        }
        // A weak reference lets an owner handle outlive the loader without keeping the map and its
        // handles alive.
        std::weak_ptr<State> weak = st;
        return DisposableResource::Create<T>(Engine::Disposable([weak, name, resource] {
                                                 bool held = false;
                                                 if (auto s = weak.lock()) {
                                                     std::lock_guard lock(s->mutex);
                                                     // The entry is removed before the resource is
                                                     // disposed, so later lookups no longer find it.
                                                     // Disposal itself waits until the lock is released.
                                                     held = s->cache.erase(name) > 0;
                                                 }
                                                 if (held) resource->Dispose();
                                             }),
                                             resource->Value());
    }

    std::shared_ptr<IResourceLoader<T>> source;
    std::shared_ptr<State> state;
};

}  // namespace QV::AssetBundle
