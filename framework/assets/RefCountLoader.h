/*
 * Caches loaded resources by name and gives each caller a dependent handle of its own. A load
 * first looks for a cached entry through Dependent; otherwise it asks the source loader, and Wrap
 * puts the result under a reference count and into the cache. Asynchronous results pass through
 * OnEndLoading, which settles the case where two loads of one name overlap. The cache and its
 * mutex sit in a shared State, so loads in flight and disposal callbacks do not depend on the
 * loader object itself.
 */
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tarn/engine/core/Log.h"
#include "tarn/framework/assets/DisposableResource.h"
#include "tarn/framework/assets/ResourceLoaderMulti.h"

namespace QV::AssetBundle {

// Shares one loaded resource among its holders: each holder owns a dependent handle, and the
// source resource goes (and its name leaves the cache) with the last one.
template <class T>
class RefCountLoader : public ICachedResourceLoader<T>, public IOptimizedResourceLoader<T> {
public:
    explicit RefCountLoader(std::shared_ptr<IResourceLoader<T>> source) : srcLoader(std::move(source)), state(std::make_shared<State>()) {
        if (!srcLoader) throw std::invalid_argument("source");
    }

    Engine::Observable<ResourceHandle<T>> LoadAsync(const std::string& name) override {
        Engine::Log::Debug(Keys());
        if (auto dep = Dependent(state, name)) return Engine::Rx::Return<ResourceHandle<T>>(dep);
        // The continuation keeps the state alive, not the loader, so a load that finishes after
        // the loader is destroyed can still be wrapped.
        auto st = state;
        return srcLoader->LoadAsync(name).Select([st, name](const ResourceHandle<T>& r) { return OnEndLoading(st, name, r); });
    }

    ResourceHandle<T> Load(const std::string& name) override {
        // Held across the source load, so two threads asking for the same name cannot both load it
        // here: the second waits and then finds the cached entry.
        std::lock_guard lock(state->mutex);
        if (auto dep = Dependent(state, name)) return dep;
        auto r = srcLoader->Load(name);
        if (!r) {
            Engine::Log::Warning("resource is not found!:" + name);
            return nullptr;
        }
        return Wrap(state, name, r);
    }

    Engine::Observable<std::vector<ResourceHandle<T>>> LoadAsync(const std::vector<std::string>& names) override {
        using Handles = std::vector<ResourceHandle<T>>;
        std::vector<std::string> rest;
        // Positions in the caller's list. With names {a, b, c} and only b cached, rest is {a, c}
        // and restAt is {0, 2}, so the second loaded handle goes to out[2].
        std::vector<std::size_t> restAt, cachedAt;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (Contains(names[i])) cachedAt.push_back(i);
            else {
                rest.push_back(names[i]);
                restAt.push_back(i);
            }
        }
        auto st = state;
        return detail::LoadMany<T>(srcLoader, rest).Select([st, names, rest, restAt, cachedAt](const Handles& loaded) {
            Handles out(names.size());
            for (std::size_t k = 0; k < loaded.size() && k < restAt.size(); ++k) out[restAt[k]] = OnEndLoading(st, rest[k], loaded[k]);
            for (std::size_t i : cachedAt) out[i] = Dependent(st, names[i]);
            return out;
        });
    }
    using IOptimizedResourceLoader<T>::LoadAsync;

    void UnloadAll() override {
        // Entries are copied out and the map is cleared before anything is disposed, because
        // disposing an entry can run the callback from Wrap, which erases from the map and would
        // upset a loop over it.
        std::vector<std::shared_ptr<RefCountDisposableResource<T>>> entries;
        {
            std::lock_guard lock(state->mutex);
            for (auto& [n, e] : state->refCountCache) entries.push_back(e);
            state->refCountCache.clear();
        }
        for (auto& e : entries) e->DisposeForce();
    }
    void Dispose() override { UnloadAll(); }

    bool Contains(const std::string& name) const {
        std::lock_guard lock(state->mutex);
        return state->refCountCache.contains(name);
    }

private:
    struct State {
        // Recursive because Load and OnEndLoading call Dependent, which locks again on the same
        // thread.
        std::recursive_mutex mutex;
        std::map<std::string, std::shared_ptr<RefCountDisposableResource<T>>> refCountCache;
    };

    std::string Keys() const {
        std::lock_guard lock(state->mutex);
        std::string text = "{ ";
        for (auto& [n, e] : state->refCountCache) text += ", " + n;
        return text + " }";
    }

    static ResourceHandle<T> Dependent(const std::shared_ptr<State>& st, const std::string& name) {
        std::lock_guard lock(st->mutex);
        auto it = st->refCountCache.find(name);
        return it == st->refCountCache.end() ? nullptr : it->second->GetDisposableResource();
    }

    // The caller must hold the state's mutex, since the cache is written here without taking it.
    static ResourceHandle<T> Wrap(const std::shared_ptr<State>& st, const std::string& name, const ResourceHandle<T>& r) {
        // A weak pointer avoids a cycle: the state owns the cache, the cache owns the resource,
        // and the resource owns this callback.
        std::weak_ptr<State> weak = st;
        auto withUnload = DisposableResource::DoOnDispose<T>(r, [weak, name] {
            if (auto s = weak.lock()) {
                std::lock_guard lock(s->mutex);
                s->refCountCache.erase(name);
            }
        });
        auto shared = DisposableResource::RefCount<T>(withUnload);
        st->refCountCache[name] = shared;
        // The first dependent must be taken before the primary is disposed. In the other order the
        // count would be 0 at that moment and the resource would go at once; this way the entry
        // lives exactly as long as its dependents.
        auto dep = shared->GetDisposableResource();
        shared->Dispose();
        return dep;
    }

    static ResourceHandle<T> OnEndLoading(const std::shared_ptr<State>& st, const std::string& name, const ResourceHandle<T>& r) {
        if (!r) {
            Engine::Log::Warning("resource is not found!:" + name);
            return nullptr;
        }
        std::lock_guard lock(st->mutex);
        // Another load of the name finished first: share that one.
        if (auto dep = Dependent(st, name)) {
            // The handle just loaded is surplus and is given back here, since nobody else will
            // receive it.
            r->Dispose();
            return dep;
        }
        return Wrap(st, name, r);
    }

    std::shared_ptr<IResourceLoader<T>> srcLoader;
    std::shared_ptr<State> state;
};

}  // namespace QV::AssetBundle
