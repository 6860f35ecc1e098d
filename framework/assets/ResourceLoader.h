/*
 * Static factory that builds the loader objects and wraps one in another, so callers combine them
 * without naming concrete constructors. A result is returned as a shared pointer and can be passed
 * on where a `shared_ptr<IResourceLoader<T>>` is expected. Nothing is loaded here until a caller
 * subscribes to, or loads through, what was built.
 */
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarn/framework/assets/AnonymousResourceLoader.h"
#include "tarn/framework/assets/CachedResourceLoader.h"
#include "tarn/framework/assets/IfThenElseLoader.h"
#include "tarn/framework/assets/RefCountLoader.h"
#include "tarn/framework/assets/ResourceLoaderFromAssetLoader.h"
#include "tarn/framework/assets/ResourceLoaderFromSingleAsset.h"
#include "tarn/framework/assets/ResourceLoaderMulti.h"

namespace QV::AssetBundle {

// Makes loaders and combinators.
class ResourceLoader {
public:
    // Builds the asynchronous form from the synchronous one: loadSync runs inside the
    // subscription, on the subscriber's own call. Each subscription runs it again, so two
    // subscribers cause two loads.
    template <class T>
    static std::shared_ptr<AnonymousResourceLoader<T>> Create(std::function<ResourceHandle<T>(const std::string&)> loadSync) {
        auto async = [loadSync](const std::string& name) {
            return Engine::Observable<ResourceHandle<T>>([loadSync, name](Engine::Observer<ResourceHandle<T>> o) {
                o.onNext(loadSync(name));
                o.onCompleted();
                // The value and the end have both been delivered by now, so there is nothing left
                // to cancel.
                return Engine::Disposable::Empty();
            });
        };
        return Create<T>(async, loadSync);
    }
    template <class T>
    static std::shared_ptr<AnonymousResourceLoader<T>> Create(
        std::function<Engine::Observable<ResourceHandle<T>>(const std::string&)> loadAsync,
        std::function<ResourceHandle<T>(const std::string&)> loadSync) {
        return std::make_shared<AnonymousResourceLoader<T>>(std::move(loadAsync), std::move(loadSync));
    }
    // Assets of one bundle through the facade.
    template <class T>
    static std::shared_ptr<ResourceLoaderFromAssetLoader<T>> CreateFromAssetLoader(const std::string& assetBundleName,
                                                                                   bool unlodFlag = true) {
        return std::make_shared<ResourceLoaderFromAssetLoader<T>>(assetBundleName, unlodFlag);
    }
    // Needed for string literals: a `const char*` converts to bool in preference to std::string,
    // so without this overload `CreateFromAssetLoader<T>("ui/icons")` would pick the bool overload
    // below and lose the bundle name. The pointer must not be null.
    template <class T>
    static std::shared_ptr<ResourceLoaderFromAssetLoader<T>> CreateFromAssetLoader(const char* assetBundleName, bool unlodFlag = true) {
        return CreateFromAssetLoader<T>(std::string(assetBundleName), unlodFlag);
    }
    // The main asset of the bundle each name names.
    template <class T>
    static std::shared_ptr<ResourceLoaderFromSingleAsset<T>> CreateFromAssetLoader(bool unloadFlag = true) {
        // nullopt, not an empty string, means no root: PathOf then returns "icon" unchanged, while
        // an empty root would give "/icon".
        return std::make_shared<ResourceLoaderFromSingleAsset<T>>(std::nullopt, unloadFlag);
    }
    // Write T explicitly when passing a concrete loader type: T cannot be deduced from a pointer
    // to a derived loader, but with T given the pointer converts. The same holds for the two
    // wrappers below and for LoadAsync.
    template <class T>
    static std::shared_ptr<IfThenElseLoader<T>> If(std::function<bool(const std::string&)> pred,
                                                   std::shared_ptr<IResourceLoader<T>> then,
                                                   std::shared_ptr<IResourceLoader<T>> else_) {
        return std::make_shared<IfThenElseLoader<T>>(std::move(pred), std::move(then), std::move(else_));
    }
    template <class T>
    static std::shared_ptr<CachedResourceLoader<T>> ToCacheLoader(std::shared_ptr<IResourceLoader<T>> loader) {
        return std::make_shared<CachedResourceLoader<T>>(std::move(loader));
    }
    template <class T>
    static std::shared_ptr<RefCountLoader<T>> ToRefCountLoader(std::shared_ptr<IResourceLoader<T>> loader) {
        return std::make_shared<RefCountLoader<T>>(std::move(loader));
    }
    // Several names through any loader: one array, element i for the i-th name.
    template <class T>
    static Engine::Observable<std::vector<ResourceHandle<T>>> LoadAsync(const std::shared_ptr<IResourceLoader<T>>& src,
                                                                        const std::vector<std::string>& names) {
        return detail::LoadMany<T>(src, names);
    }
};

}  // namespace QV::AssetBundle
