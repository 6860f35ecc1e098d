#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarn/engine/core/Scene.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/framework/assets/AssetLoaderBase.h"

namespace QV::AssetBundle {

class OptimizedAssetLoaderBase;

// The entry point of the asset loader: creates one loader on first use (of the kind the
// configuration names) and forwards to it. Every observable starts its work on subscription and
// cannot be cancelled: disposing a subscription stops the values, not the load.
class AssetLoader {
public:
    using RetryHandle = std::uint64_t;

    static void Initialize(std::function<void()> completedEvent, ErrorCallback errorEvent);

    // Emits the asset and completes, or ends with the AssetBundleException.
    template <class T>
    static Engine::Observable<std::shared_ptr<T>> LoadAsObservable(const std::string& assetBundleName, const std::string& assetName,
                                                                   bool isAutoUnload = false,
                                                                   RetryHandlingDelegate retryHandlingEvent = {}) {
        return Engine::Observable<std::shared_ptr<T>>([=](Engine::Observer<std::shared_ptr<T>> o) {
            GetLoader()->Load<T>(assetBundleName, assetName, isAutoUnload, Emit<T>(o), Fail(o), retryHandlingEvent);
            return Engine::Disposable::Empty();
        });
    }
    // Without this a literal asset name would pick the bool overload below.
    template <class T>
    static Engine::Observable<std::shared_ptr<T>> LoadAsObservable(const std::string& assetBundleName, const char* assetName,
                                                                   bool isAutoUnload = false,
                                                                   RetryHandlingDelegate retryHandlingEvent = {}) {
        return LoadAsObservable<T>(assetBundleName, std::string(assetName), isAutoUnload, std::move(retryHandlingEvent));
    }
    // The bundle's main asset.
    template <class T>
    static Engine::Observable<std::shared_ptr<T>> LoadAsObservable(const std::string& assetBundleName, bool isAutoUnload = false,
                                                                   RetryHandlingDelegate retryHandlingEvent = {}) {
        return Engine::Observable<std::shared_ptr<T>>([=](Engine::Observer<std::shared_ptr<T>> o) {
            GetLoader()->Load<T>(assetBundleName, isAutoUnload, Emit<T>(o), Fail(o), retryHandlingEvent);
            return Engine::Disposable::Empty();
        });
    }
    // One array, element i for the i-th name (null where the bundle has no such asset).
    template <class T>
    static Engine::Observable<std::vector<std::shared_ptr<T>>> LoadAsObservable(const std::string& assetBundleName,
                                                                                const std::vector<std::string>& assetNames,
                                                                                bool isAutoUnload = true,
                                                                                RetryHandlingDelegate retryHandlingEvent = {}) {
        auto erased = LoadManyErased(assetBundleName, assetNames, AssetQuery::Of<T>(), isAutoUnload, retryHandlingEvent);
        return erased.Select([](const std::vector<std::shared_ptr<void>>& items) {
            std::vector<std::shared_ptr<T>> out;
            out.reserve(items.size());
            for (auto& p : items) out.push_back(std::static_pointer_cast<T>(p));
            return out;
        });
    }

    static Engine::Observable<Engine::Unit> LoadSceneAsObservable(const std::string& assetBundleName,
                                                                  Engine::LoadSceneMode sceneMode = Engine::LoadSceneMode::Additive);
    static Engine::Observable<float> DownloadAsObservable(const std::string& assetBundleName,
                                                          RetryHandlingDelegate retryHandlingEvent = {});

    // The scene is named like the text after the bundle name's last "/".
    static void LoadScene(const std::string& assetBundleName, Engine::LoadSceneMode sceneMode = Engine::LoadSceneMode::Additive,
                          SceneCallback completedEvent = {}, ErrorCallback errorEvent = {});
    static void UnloadScene(const std::string& assetBundleName, bool isUnloadScene = true, std::function<void()> completedEvent = {});
    static void UnloadAsset(const std::string& assetBundleName, bool isForceRelease = false, bool unloadFlag = false);
    static float DownloadProgress();
    static float DownloadProgress(const std::string& assetBundleName);
    static bool IsAlreadyDownloaded(const std::string& assetBundleName, bool isDependencies = true);
    static bool IsLoading();
    static std::optional<AssetBundleException> Exception();
    // The loader's records in queue order; none while no loader exists.
    static std::optional<std::vector<std::shared_ptr<CachedAssetBundleData>>> CachedAssetList();
    // One value in the first frame in which nothing is loading, then completion.
    static Engine::Observable<Engine::Unit> LoadCompletedAsObservable();

    // The global failure handler; every registered handler is called, in registration order.
    static RetryHandle AddRetryHandlingEvent(RetryHandlingDelegate handler);
    static void RemoveRetryHandlingEvent(RetryHandle handle);
    // Runs the request's own handler, else the global ones; with none, the critical action at once.
    static void RetryHandling(const AssetBundleException& exception, std::function<void()> retryEvent,
                              std::function<void()> errorEvent, std::function<void()> ignoreEvent,
                              const RetryHandlingDelegate& customRetryHandlingEvent);

    // Releases the loader, if there is one, and forgets it.
    static void Release();

    static const std::vector<std::string>& Variants();
    static void SetVariants(std::vector<std::string> variants);
    static void SetVariant(const std::string& variant) {}

    // The loader, made now if there is none (or it was destroyed).
    static AssetLoaderBase* GetLoader();
    // The loader if one exists.
    static AssetLoaderBase* CurrentLoader();
    // Makes the facade forward to a loader made by the caller (a legacy-download source, a test
    // source); the previous one is forgotten, not released.
    static void UseLoader(AssetLoaderBase* loader);

private:
    template <class T>
    static std::function<void(const std::shared_ptr<T>&)> Emit(Engine::Observer<std::shared_ptr<T>> o) {
        return [o](const std::shared_ptr<T>& asset) {
            o.onNext(asset);
            o.onCompleted();
        };
    }
    template <class V>
    static ErrorCallback Fail(Engine::Observer<V> o) {
        return [o](const AssetBundleException& ex) { o.onError(std::make_exception_ptr(ex)); };
    }
    static Engine::Observable<std::vector<std::shared_ptr<void>>> LoadManyErased(const std::string& assetBundleName,
                                                                                 const std::vector<std::string>& assetNames,
                                                                                 const AssetQuery& query, bool isAutoUnload,
                                                                                 RetryHandlingDelegate retryHandlingEvent);
};

}  // namespace QV::AssetBundle
