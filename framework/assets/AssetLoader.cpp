/*
 * Passes requests to the current runtime's single loader and turns its callbacks into observables.
 * An observable's work sits in a lambda that runs on subscription, so the loader is picked then
 * and each subscription starts a request of its own. Where several callbacks could end one stream,
 * they share a heap-allocated state that lets only the first of them do so. Progress and idleness
 * have no callback and are polled by a step added to the loader's frames. Retry handlers and
 * variants are kept beside the loader and outlive it.
 */
#include "tarn/framework/assets/AssetLoader.h"

#include <algorithm>
#include <mutex>

#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/assets/AssetBundleConfig.h"
#include "tarn/framework/assets/AssetLoaderFromResources.h"
#include "tarn/framework/assets/AssetLoaderFromStreamingAssets.h"
#include "tarn/framework/assets/AssetLoaderFromWebRequest.h"
#include "tarn/framework/assets/OptimizedAssetLoaderBase.h"

namespace QV::AssetBundle {

namespace {

// One per runtime. The mutex guards the handler list and the handle counter; loader and variants
// are used without it.
struct FacadeState {
    Engine::Ref<AssetLoaderBase> loader;
    std::vector<std::string> variants;
    std::mutex handlersMutex;
    std::vector<std::pair<AssetLoader::RetryHandle, RetryHandlingDelegate>> handlers;
    AssetLoader::RetryHandle nextHandle = 0;
};

FacadeState& F() { return Engine::CurrentService<FacadeState>(); }

// "stage/forest" gives "forest", a name without a slash is returned whole, and one that ends in a
// slash gives an empty text.
std::string LastSegment(const std::string& name) {
    auto slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

AssetLoaderBase* AssetLoader::CurrentLoader() { return F().loader.Get(); }

void AssetLoader::UseLoader(AssetLoaderBase* loader) { F().loader = Engine::Ref<AssetLoaderBase>(loader); }

AssetLoaderBase* AssetLoader::GetLoader() {
    auto& f = F();
    // An existing loader is kept even if the configured load type has changed; the type is read
    // again only after Release() or once the loader is gone.
    if (AssetLoaderBase* existing = f.loader.Get()) return existing;
    AssetLoaderBase* made = nullptr;
    // Without a configuration asset (one error line already said so) the network loader is
    // made; it has no base URL, so its initialisation fails with NotFound instead of crashing.
    switch (AssetBundleConfig::LoadType()) {
        case LoadType::ResourcesLoad: made = AssetLoaderFromResources::CreateInstance(); break;
        case LoadType::StreamingAssets: made = AssetLoaderFromStreamingAssets::CreateInstance(); break;
        case LoadType::Network:
        default: made = AssetLoaderFromWebRequest::CreateInstance(); break;
    }
    f.loader = Engine::Ref<AssetLoaderBase>(made);
    return made;
}

void AssetLoader::Initialize(std::function<void()> completedEvent, ErrorCallback errorEvent) {
    GetLoader()->Initialize(std::move(completedEvent), std::move(errorEvent));
}

Engine::Observable<std::vector<std::shared_ptr<void>>> AssetLoader::LoadManyErased(const std::string& assetBundleName,
                                                                                    const std::vector<std::string>& assetNames,
                                                                                    const AssetQuery& query, bool isAutoUnload,
                                                                                    RetryHandlingDelegate retryHandlingEvent) {
    using Items = std::vector<std::shared_ptr<void>>;
    // Captures by value, because the arguments of the outer call may be gone by the time somebody
    // subscribes.
    return Engine::Observable<Items>([=](Engine::Observer<Items> o) {
        AssetLoaderBase* loader = GetLoader();
        // This kind of loader takes the whole list as one request, and the handler and the unload
        // flag go with it.
        if (auto* optimized = dynamic_cast<OptimizedAssetLoaderBase*>(loader)) {
            optimized->LoadAssets(
                assetBundleName, assetNames, query, isAutoUnload,
                [o](const Items& items) {
                    o.onNext(items);
                    o.onCompleted();
                },
                Fail(o), retryHandlingEvent);
            return Engine::Disposable::Empty();
        }
        // One request of the bundle per name; neither automatic unloading nor the handler of the
        // call is passed on.
        struct Gather {
            Items items;
            std::size_t left;
            bool failed = false;
        };
        // Sized up front so that answers may come in any order: with three names answering as 2,
        // 0, 1, left goes 3, 2, 1, 0 and the array is sent once, in the order of the names.
        auto g = std::make_shared<Gather>(Gather{Items(assetNames.size()), assetNames.size()});
        // With no names no callback would ever run, and the subscriber would wait forever.
        if (assetNames.empty()) {
            o.onNext(g->items);
            o.onCompleted();
            return Engine::Disposable::Empty();
        }
        for (std::size_t i = 0; i < assetNames.size(); ++i) {
            loader->LoadAsset(
                assetBundleName, assetNames[i], query, false,
                [o, g, i](const std::shared_ptr<void>& asset) {
                    // After a failure late assets are dropped, so no array follows the error.
                    if (g->failed) return;
                    g->items[i] = asset;
                    if (--g->left == 0) {
                        o.onNext(g->items);
                        o.onCompleted();
                    }
                },
                [o, g](const AssetBundleException& ex) {
                    // Several names can fail; only the first failure reaches the subscriber.
                    if (g->failed) return;
                    g->failed = true;
                    o.onError(std::make_exception_ptr(ex));
                },
                {});
        }
        return Engine::Disposable::Empty();
    });
}

Engine::Observable<Engine::Unit> AssetLoader::LoadSceneAsObservable(const std::string& assetBundleName,
                                                                    Engine::LoadSceneMode sceneMode) {
    return Engine::Observable<Engine::Unit>([=](Engine::Observer<Engine::Unit> o) {
        LoadScene(
            assetBundleName, sceneMode,
            [o](Engine::Scene*) {
                // The scene itself is not handed on; the value only says that it is loaded.
                o.onNext(Engine::Unit{});
                o.onCompleted();
            },
            Fail(o));
        return Engine::Disposable::Empty();
    });
}

Engine::Observable<float> AssetLoader::DownloadAsObservable(const std::string& assetBundleName,
                                                            RetryHandlingDelegate retryHandlingEvent) {
    return Engine::Observable<float>([=](Engine::Observer<float> o) {
        AssetLoaderBase* loader = GetLoader();
        // Dependencies count too: a bundle whose own file is there but whose dependencies are not
        // still goes through the download.
        if (loader->IsAlreadyDownloaded(assetBundleName, true)) {
            o.onNext(1.f);
            o.onCompleted();
            return Engine::Disposable::Empty();
        }
        // Shared by both callbacks and the frame step; whichever ends the stream sets it, and the
        // others then do nothing.
        auto finished = std::make_shared<bool>(false);
        auto record = loader->Download(
            assetBundleName,
            [o, finished] {
                if (*finished) return;
                *finished = true;
                o.onNext(1.f);
                o.onCompleted();
            },
            [o, finished](const AssetBundleException& ex) {
                if (*finished) return;
                *finished = true;
                o.onError(std::make_exception_ptr(ex));
            },
            retryHandlingEvent);
        // Polling is needed only while a record exists and is still unfinished; otherwise the
        // callbacks alone end the stream.
        if (record && !record->IsLoadCompleted()) {
            Engine::Ref<AssetLoaderBase> ref(loader);
            auto emitted = std::make_shared<std::vector<float>>();
            loader->AddFrameStep([o, finished, record, ref, emitted] {
                // Returning true ends the step, false runs it again in a later frame.
                if (*finished || !ref) return true;
                // An exception held by the loader ends the stream with a plain completion, and the
                // flag then mutes both callbacks.
                if (ref->Exception()) {
                    *finished = true;
                    o.onCompleted();
                    return true;
                }
                // The final 1 and the completion are left to the completion callback.
                if (record->IsLoadCompleted()) return true;
                if (record->IsStartLoading()) {
                    float p = record->TotalProgress();
                    // Compares with all values sent so far, not just the last: 0.25, 0.25, 0.5,
                    // 0.25 is sent as 0.25, 0.5.
                    if (std::find(emitted->begin(), emitted->end(), p) == emitted->end()) {
                        emitted->push_back(p);
                        o.onNext(p);
                    }
                }
                return false;
            });
        }
        return Engine::Disposable::Empty();
    });
}

void AssetLoader::LoadScene(const std::string& assetBundleName, Engine::LoadSceneMode sceneMode, SceneCallback completedEvent,
                            ErrorCallback errorEvent) {
    GetLoader()->LoadScene(assetBundleName, LastSegment(assetBundleName), sceneMode, std::move(completedEvent), std::move(errorEvent));
}

void AssetLoader::UnloadScene(const std::string& assetBundleName, bool isUnloadScene, std::function<void()> completedEvent) {
    GetLoader()->UnloadScene(assetBundleName, LastSegment(assetBundleName), isUnloadScene, std::move(completedEvent));
}

void AssetLoader::UnloadAsset(const std::string& assetBundleName, bool isForceRelease, bool unloadFlag) {
    GetLoader()->Unload(assetBundleName, isForceRelease, unloadFlag);
}

float AssetLoader::DownloadProgress() { return GetLoader()->DownloadProgress(); }
float AssetLoader::DownloadProgress(const std::string& assetBundleName) { return GetLoader()->DownloadProgress(assetBundleName); }
bool AssetLoader::IsAlreadyDownloaded(const std::string& assetBundleName, bool isDependencies) {
    return GetLoader()->IsAlreadyDownloaded(assetBundleName, isDependencies);
}
bool AssetLoader::IsLoading() { return GetLoader()->IsLoading(); }
std::optional<AssetBundleException> AssetLoader::Exception() { return GetLoader()->Exception(); }

std::optional<std::vector<std::shared_ptr<CachedAssetBundleData>>> AssetLoader::CachedAssetList() {
    // Asks CurrentLoader(), not GetLoader(), so that looking at the records does not make a
    // loader.
    if (AssetLoaderBase* loader = CurrentLoader()) return loader->CachedAssetList();
    return std::nullopt;
}

Engine::Observable<Engine::Unit> AssetLoader::LoadCompletedAsObservable() {
    return Engine::Observable<Engine::Unit>([](Engine::Observer<Engine::Unit> o) {
        Engine::Ref<AssetLoaderBase> ref(GetLoader());
        ref->AddFrameStep([o, ref] {
            // While loading this gives false and the step runs again; if the loader is gone it
            // gives true, and the step ends without a value or a completion.
            if (!ref || ref->IsLoading()) return !ref;
            o.onNext(Engine::Unit{});
            o.onCompleted();
            return true;
        });
        return Engine::Disposable::Empty();
    });
}

AssetLoader::RetryHandle AssetLoader::AddRetryHandlingEvent(RetryHandlingDelegate handler) {
    auto& f = F();
    std::lock_guard lock(f.handlersMutex);
    // Counts up before use, so the first handle is 1 and a caller can keep 0 for "none".
    f.handlers.emplace_back(++f.nextHandle, std::move(handler));
    return f.nextHandle;
}

void AssetLoader::RemoveRetryHandlingEvent(RetryHandle handle) {
    auto& f = F();
    std::lock_guard lock(f.handlersMutex);
    std::erase_if(f.handlers, [handle](auto& h) { return h.first == handle; });
}

void AssetLoader::RetryHandling(const AssetBundleException& exception, std::function<void()> retryEvent,
                                std::function<void()> errorEvent, std::function<void()> ignoreEvent,
                                const RetryHandlingDelegate& customRetryHandlingEvent) {
    // The request's own handler replaces the global ones; they are not told of the failure.
    if (customRetryHandlingEvent) {
        customRetryHandlingEvent(exception, retryEvent, errorEvent, ignoreEvent);
        return;
    }
    std::vector<RetryHandlingDelegate> global;
    {
        auto& f = F();
        std::lock_guard lock(f.handlersMutex);
        // Copied under the lock and called after it is released: a handler may add or remove
        // handlers, and locking this non-recursive mutex twice on one thread is undefined
        // behaviour.
        for (auto& [id, h] : f.handlers) global.push_back(h);
    }
    if (global.empty()) {
        if (errorEvent) errorEvent();
        return;
    }
    for (auto& h : global) h(exception, retryEvent, errorEvent, ignoreEvent);
}

void AssetLoader::Release() {
    auto& f = F();
    // Reads the reference directly, so that no loader is made just to be released. It has to
    // happen before the reset, which drops the facade's only way to reach the loader.
    if (AssetLoaderBase* loader = f.loader.Get()) loader->Release();
    f.loader.Reset();
}

const std::vector<std::string>& AssetLoader::Variants() { return F().variants; }
void AssetLoader::SetVariants(std::vector<std::string> variants) { F().variants = std::move(variants); }

}  // namespace QV::AssetBundle
