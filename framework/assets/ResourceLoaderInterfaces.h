#pragma once
#include <string>
#include <vector>

#include "tarn/engine/rx/Observable.h"
#include "tarn/framework/assets/IDisposableResource.h"

namespace QV::AssetBundle {

// Loads resources by name. Every loader offers a synchronous and an asynchronous load; a loader
// that cannot load synchronously says so from Load (see the loaders).
template <class T>
class ISyncResourceLoader {
public:
    virtual ~ISyncResourceLoader() = default;
    // The handle, or null when there is nothing under `name`.
    virtual ResourceHandle<T> Load(const std::string& name) = 0;
};

template <class T>
class IResourceLoader : public virtual ISyncResourceLoader<T> {
public:
    // Emits one handle (null for nothing) and completes, or ends with the load's error.
    virtual Engine::Observable<ResourceHandle<T>> LoadAsync(const std::string& name) = 0;
};

template <class T>
class IOptimizedResourceLoader : public virtual IResourceLoader<T> {
public:
    using IResourceLoader<T>::LoadAsync;
    // Emits one array: element i belongs to the i-th name.
    virtual Engine::Observable<std::vector<ResourceHandle<T>>> LoadAsync(const std::vector<std::string>& names) = 0;
};

template <class T>
class ICachedResourceLoader : public virtual IResourceLoader<T>, public virtual IDisposable {
public:
    // Releases everything the loader holds; Dispose() does the same.
    virtual void UnloadAll() = 0;
    void Dispose() override { UnloadAll(); }
};

}  // namespace QV::AssetBundle
