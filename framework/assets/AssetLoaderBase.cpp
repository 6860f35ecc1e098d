/*
 * Keeps a list of bundle records and loads them one at a time from Update, while per-frame steps
 * poll whatever is still under way. A request finds or creates a record together with its
 * dependencies, the pump hands the first unfinished one to the derived loader's LoadBundle, and
 * the answer completes the record or goes to the failure handling. Nothing is pumped until
 * Initialize has stored a manifest; loads asked for earlier wait in a queue that all loaders of
 * the runtime share. Callbacks hold an Engine::Ref to the loader and test it before use, because
 * the loader can be destroyed while a fetch or a user callback runs.
 */
#include "tarn/framework/assets/AssetLoaderBase.h"

#include <algorithm>
#include <mutex>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/bundle/DownloadCache.h"
#include "tarn/framework/assets/AssetBundleConfig.h"
#include "tarn/framework/assets/AssetBundleLog.h"
#include "tarn/framework/assets/AssetBundleUtil.h"
#include "tarn/framework/assets/AssetLoader.h"
#include "tarn/framework/assets/StringExtensions.h"

namespace QV::AssetBundle {

namespace {

// ManifestLoadedEvent: the deferred loads of every loader in the runtime.
struct DeferredQueue {
    // Guards delegates. It is not recursive, so it must not be held while a delegate runs, since a
    // delegate may queue another load.
    std::mutex mutex;
    std::vector<ManifestLoadedDelegate> delegates;
};
DeferredQueue& Deferred() { return Engine::CurrentService<DeferredQueue>(); }

std::string Lower(const std::string& s) { return StringExtensions::ToLower(s); }

}  // namespace

AssetLoaderBase::~AssetLoaderBase() = default;

bool AssetLoaderBase::HasManifestLoadedDelegates() {
    auto& q = Deferred();
    std::lock_guard lock(q.mutex);
    return !q.delegates.empty();
}

void AssetLoaderBase::ClearManifestLoadedEvent() {
    auto& q = Deferred();
    std::lock_guard lock(q.mutex);
    q.delegates.clear();
}

// The delegate goes into the shared queue, so whichever loader pumps first with a manifest runs
// it. The captured reference ties it to the loader that queued it, not to the one that runs it.
void AssetLoaderBase::SetManifestLoadedDelegate(ManifestLoadedDelegate manifestLoadedEvent) {
    Engine::Ref<AssetLoaderBase> self(this);
    auto& q = Deferred();
    std::lock_guard lock(q.mutex);
    // A load queued by a loader that no longer exists is dropped instead of run on a dead object.
    q.delegates.push_back([self, fn = std::move(manifestLoadedEvent)] {
        if (self) fn();
    });
}

// Because the deferred queue is shared, a load queued by another loader also makes this one report
// loading. With no deferred loads and an empty record list the answer is false.
bool AssetLoaderBase::IsLoading() const {
    if (HasManifestLoadedDelegates()) return true;
    return std::any_of(cachedAssetList_.begin(), cachedAssetList_.end(), [](auto& r) { return !r->IsLoadCompleted(); });
}

void AssetLoaderBase::AddFrameStep(std::function<bool()> step) { frameSteps_.push_back(std::move(step)); }

// Deferred loads run before the pump, so a bundle they request can start in the same frame.
// Without a manifest the pump switches itself off, and a later Initialize turns it on again. The
// frame steps run in either case, because the fetch of the manifest itself can depend on them.
void AssetLoaderBase::Update() {
    if (pumpRunning_) {
        if (!assetBundleManifest_) {
            pumpRunning_ = false;
        } else {
            RunDeferredLoads();
            PumpBundleQueue();
        }
    }
    RunFrameSteps();
}

// Runs each step once and keeps those that return false. Kept steps go ahead of the ones added
// meanwhile, so the order of adding is preserved.
void AssetLoaderBase::RunFrameSteps() {
    if (frameSteps_.empty()) return;
    // Steps added while these run start in the next frame.
    auto steps = std::move(frameSteps_);
    frameSteps_.clear();
    // A step may end up destroying this loader, so the reference is tested before any member is
    // touched again.
    Engine::Ref<AssetLoaderBase> self(this);
    std::vector<std::function<bool()>> keep;
    for (auto& step : steps) {
        if (!step()) keep.push_back(std::move(step));
    }
    if (!self) return;
    keep.insert(keep.end(), std::make_move_iterator(frameSteps_.begin()), std::make_move_iterator(frameSteps_.end()));
    frameSteps_ = std::move(keep);
}

// The queue is swapped out under the lock and run after the lock is gone. Running the delegates
// inside it would deadlock as soon as one of them queued a new load.
void AssetLoaderBase::RunDeferredLoads() {
    std::vector<ManifestLoadedDelegate> run;
    {
        auto& q = Deferred();
        std::lock_guard lock(q.mutex);
        run.swap(q.delegates);
    }
    // Loads queued while these run wait for the next frame.
    for (auto& d : run) d();
}

void AssetLoaderBase::SetLoadingAssetFlag(const std::shared_ptr<CachedAssetBundleData>& asset) {
    loadingAsset_ = asset;
    if (asset) asset->SetIsStartLoading(true);
}

// Starts at most one load per call. Completed records stay in the list as the cache, so the search
// skips them and takes the oldest unfinished one.
void AssetLoaderBase::PumpBundleQueue() {
    // Copied before a new load can start, so the two pointers differ from the moment a load starts
    // or ends until the next pump. DownloadProgress reads that difference.
    previousAsset_ = loadingAsset_;
    // A failure still being decided also holds the queue, otherwise the next bundle would start
    // before the handler chose between retry, critical and ignore.
    if (loadingAsset_ || exception_) return;
    auto it = std::find_if(cachedAssetList_.begin(), cachedAssetList_.end(), [](auto& r) { return !r->IsLoadCompleted(); });
    if (it == cachedAssetList_.end()) return;
    std::shared_ptr<CachedAssetBundleData> record = *it;
    SetLoadingAssetFlag(record);
    // Asked before the load starts, because afterwards the bundle may be in the cache and the log
    // could no longer tell a cached bundle from a fresh download.
    const bool isAlreadyLoaded = IsAlreadyDownloaded(record->AssetBundleName(), false);
    Engine::Ref<AssetLoaderBase> self(this);
    LoadBundle(
        record,
        [self, record, isAlreadyLoaded](const std::shared_ptr<Engine::AssetBundle>& bundle) {
            AssetBundleLog::Succeeded(record->AssetBundleName(), std::nullopt, isAlreadyLoaded);
            // Released while it was loading: nobody wants it any more.
            if (record->IsReleased()) {
                if (bundle) bundle->Unload(true);
            } else {
                record->LoadCompleted(bundle);
            }
            // The slot is freed only if it still belongs to this record. After Release another
            // load may occupy it, and a late answer must not clear that one.
            if (self && self->loadingAsset_ == record) self->loadingAsset_.reset();
        },
        [self, record](const AssetBundleException& ex) {
            if (self) self->OnBundleFailed(record, ex);
        });
}

// Stores the failure, which stops the pump, and gives the retry handling three actions to choose
// from. Until one of them runs, both exception_ and loadingAsset_ stay set and no other bundle
// starts.
void AssetLoaderBase::OnBundleFailed(const std::shared_ptr<CachedAssetBundleData>& record, const AssetBundleException& ex) {
    SetException(ex);
    AssetBundleLog::Error(ex.Message(), record->AssetBundleName());
    Engine::Ref<AssetLoaderBase> self(this);
    // A handler decides once: whichever action it runs first counts, later ones do nothing.
    auto decided = std::make_shared<bool>(false);
    // Clearing all three together lets the pump go on. If either the loading record or the
    // exception stayed set, PumpBundleQueue would return early every frame.
    auto resetState = [](AssetLoaderBase* loader) {
        loader->loadingAsset_.reset();
        loader->previousAsset_.reset();
        loader->SetException(std::nullopt);
    };
    // The record stays in the list unfinished, so the next pump finds it at its old place and
    // loads it again. Its callbacks are not told about the failure.
    auto retry = [self, decided, resetState] {
        if (*decided || !self) return;
        *decided = true;
        resetState(self.Get());
    };
    // Reports the error to the record, then releases everything through the facade. Exceptions
    // from the record's handlers are swallowed, so that the state is reset in spite of them.
    auto critical = [self, decided, record, ex, resetState] {
        if (*decided || !self) return;
        *decided = true;
        try {
            record->Error(ex);
        } catch (...) {
        }
        AssetBundleLog::Error("Error", record->AssetBundleName());
        // The error handlers that just ran may have destroyed the loader, so the reference is
        // tested a second time.
        if (!self) return;
        resetState(self.Get());
        AssetLoader::Release();
    };
    // Gives up on this bundle only. The record has to leave the list, because it is still
    // unfinished and the pump would otherwise pick it again and fail in a loop.
    auto ignore = [self, decided, record, ex, resetState] {
        if (*decided || !self) return;
        *decided = true;
        try {
            record->Error(ex);
        } catch (...) {
        }
        AssetBundleLog::Error("Ignore", record->AssetBundleName());
        if (!self) return;
        std::erase(self->cachedAssetList_, record);
        resetState(self.Get());
    };
    AssetLoader::RetryHandling(ex, retry, critical, ignore, record->RetryHandlingEvent());
}

void AssetLoaderBase::StartRequest() { pumpRunning_ = true; }

// With a manifest already held it completes at once and fetches nothing. Otherwise the manifest is
// stored and the pump started before completedEvent runs, so requests made inside that callback
// can already resolve dependencies. A fetch that succeeds with a null manifest is reported as
// ErrorType::Null.
void AssetLoaderBase::Initialize(std::function<void()> completedEvent, ErrorCallback errorEvent) {
    if (assetBundleManifest_) {
        if (completedEvent) completedEvent();
        return;
    }
    // With a platform folder "X" and an extension ".y" the file name becomes "CustomXManifest.y".
    // A missing platform folder leaves that part empty.
    const std::string name = "Custom" + AssetBundleUtil::PlatformFolderForAssetBundles().value_or("") + "Manifest" +
                             AssetBundleConfig::CustomManifestExtension();
    const std::string url = StringExtensions::UrlCombine(AssetBundleUtil::PlatformBaseUrl().value_or(""), name);
    AssetBundleLog::Format("LoadManifest: {0}", {url});
    Engine::Ref<AssetLoaderBase> self(this);
    LoadCustomManifest(
        url,
        [self, completedEvent, errorEvent](std::shared_ptr<CustomAssetBundleManifest> manifest) {
            if (!manifest) {
                if (errorEvent) errorEvent(AssetBundleException(ErrorType::Null));
                return;
            }
            if (!self) return;
            self->assetBundleManifest_ = std::move(manifest);
            self->StartRequest();
            if (completedEvent) completedEvent();
        },
        [errorEvent](const AssetBundleException& ex) {
            if (errorEvent) errorEvent(ex);
        });
}

// Names are compared without regard to case, so "UI/Main" and "ui/main" share one record. Returns
// null when no record exists.
std::shared_ptr<CachedAssetBundleData> AssetLoaderBase::FindRecord(const std::string& assetBundleName) const {
    const std::string lower = Lower(assetBundleName);
    for (auto& r : cachedAssetList_)
        if (Lower(r->AssetBundleName()) == lower) return r;
    return nullptr;
}

std::shared_ptr<CachedAssetBundleData> AssetLoaderBase::Request(const std::string& assetBundleName, BundleCallback completedEvent,
                                                                ErrorCallback errorEvent, RetryHandlingDelegate retryHandlingEvent) {
    std::vector<std::string> requesting;
    return RequestInner(assetBundleName, std::move(completedEvent), std::move(errorEvent), std::move(retryHandlingEvent),
                        requesting);
}

// Requests the dependencies first and appends the bundle's own record last, so the queue order
// loads dependencies before their user. If A needs B and B needs C, the list becomes C, B, A.
std::shared_ptr<CachedAssetBundleData> AssetLoaderBase::RequestInner(const std::string& assetBundleName,
                                                                     BundleCallback completedEvent, ErrorCallback errorEvent,
                                                                     RetryHandlingDelegate retryHandlingEvent,
                                                                     std::vector<std::string>& requesting) {
    if (auto record = FindRecord(assetBundleName)) {
        // A bundle already known gains another set of callbacks instead of a second record. The
        // retry handler passed here is not used, as the record keeps the one it was created with.
        record->Register(std::move(completedEvent), std::move(errorEvent));
        return record;
    }
    // Names being requested further up stop a dependency cycle of a malformed manifest.
    requesting.push_back(Lower(assetBundleName));
    std::vector<std::shared_ptr<CachedAssetBundleData>> deps;
    if (assetBundleManifest_) {
        for (const auto& dep : assetBundleManifest_->GetAllDependencies(assetBundleName)) {
            // Only names on the current path are skipped. With A needing B and B needing A, the
            // inner request for A is left out, so B gets no dependency on A while A still depends
            // on B.
            if (std::find(requesting.begin(), requesting.end(), Lower(dep)) != requesting.end()) continue;
            // The dependency gets an empty completion callback, but shares the requester's error
            // and retry handlers, so its failure reaches whoever asked for the main bundle.
            deps.push_back(RequestInner(dep, [](const std::shared_ptr<Engine::AssetBundle>&) {}, errorEvent, retryHandlingEvent,
                                        requesting));
        }
    }
    requesting.pop_back();
    auto record = std::make_shared<CachedAssetBundleData>(assetBundleName, std::move(deps), std::move(completedEvent),
                                                          std::move(errorEvent), std::move(retryHandlingEvent));
    cachedAssetList_.push_back(record);
    return record;
}

// An unknown name is ignored. Release returns the records that were let go, possibly several, and
// each must leave the list so that a later request creates a new record.
void AssetLoaderBase::Unload(const std::string& mainAssetBundle, bool isForceRelease, bool unloadFlag) {
    auto record = FindRecord(mainAssetBundle);
    if (!record) return;
    auto released = record->Release(unloadFlag, isForceRelease);
    for (auto& r : released) std::erase(cachedAssetList_, r);
}

// Takes one asset out of a requested bundle. A null bundle and an asset that isn't found both end
// in ErrorType::Null.
void AssetLoaderBase::LoadFile(const std::string& assetBundleName, const std::string& assetName, const AssetQuery& query,
                               bool isAutoUnload, AssetCallback completedEvent, ErrorCallback errorEvent,
                               RetryHandlingDelegate retryHandlingEvent) {
    Engine::Ref<AssetLoaderBase> self(this);
    Request(
        assetBundleName,
        [self, assetBundleName, assetName, query, isAutoUnload, completedEvent, errorEvent](const std::shared_ptr<Engine::AssetBundle>& bundle) {
            std::shared_ptr<void> asset = bundle ? query.fromBundle(*bundle, assetName) : nullptr;
            if (asset) {
                if (completedEvent) completedEvent(asset);
            } else {
                if (errorEvent) errorEvent(AssetBundleException(ErrorType::Null));
                AssetBundleLog::Error("Null", assetBundleName, assetName);
            }
            // Comes after the callback, so the asset has been handed over before the bundle is let
            // go. On this path only the holder added by this request is dropped.
            if (isAutoUnload && self) self->Unload(assetBundleName, false, false);
        },
        [self, assetBundleName, errorEvent](const AssetBundleException& ex) {
            // Dropped before errorEvent runs, so a handler that asks for the bundle again does not
            // meet this request's hold on it.
            if (self) self->Unload(assetBundleName, false, false);
            if (errorEvent) errorEvent(ex);
        },
        std::move(retryHandlingEvent));
}

// The bundle only has to be loaded; the scene is then opened by name and polled by a frame step. A
// successful load keeps its hold on the bundle until UnloadScene gives it up.
void AssetLoaderBase::LoadSceneFile(const std::string& assetBundleName, const std::string& sceneName,
                                    Engine::LoadSceneMode sceneMode, SceneCallback completedEvent, ErrorCallback errorEvent) {
    Engine::Ref<AssetLoaderBase> self(this);
    Request(
        assetBundleName,
        [self, sceneName, sceneMode, completedEvent](const std::shared_ptr<Engine::AssetBundle>&) {
            if (!self) return;
            auto op = Engine::SceneManager::LoadSceneAsync(sceneName, sceneMode);
            self->AddFrameStep([op, sceneName, completedEvent] {
                // A null operation counts as finished, so the callback still runs and receives
                // whatever GetSceneByName returns.
                if (op && !op->isDone()) return false;
                if (completedEvent) completedEvent(Engine::SceneManager::GetSceneByName(sceneName));
                return true;
            });
        },
        [self, assetBundleName, errorEvent](const AssetBundleException& ex) {
            if (self) self->Unload(assetBundleName, false, false);
            if (errorEvent) errorEvent(ex);
        });
}

// Without isUnloadScene only the bundle is let go and completedEvent is not run. Otherwise the
// bundle is kept until the scene operation is done, because the scene may still use its content.
void AssetLoaderBase::UnloadScene(const std::string& assetBundleName, const std::string& sceneName, bool isUnloadScene,
                                  std::function<void()> completedEvent) {
    if (!isUnloadScene) {
        Unload(assetBundleName, false, false);
        return;
    }
    auto op = Engine::SceneManager::UnloadSceneAsync(sceneName);
    Engine::Ref<AssetLoaderBase> self(this);
    auto finish = [self, assetBundleName, completedEvent] {
        if (self) self->Unload(assetBundleName, false, false);
        if (completedEvent) completedEvent();
    };
    if (!op) {
        finish();
        return;
    }
    AddFrameStep([op, finish] {
        if (!op->isDone()) return false;
        finish();
        return true;
    });
}

// The bundle is let go before completedEvent runs, so the callback must not count on it being
// loaded.
std::shared_ptr<CachedAssetBundleData> AssetLoaderBase::Download(const std::string& assetBundleName,
                                                                 std::function<void()> completedEvent, ErrorCallback errorEvent,
                                                                 RetryHandlingDelegate retryHandlingEvent) {
    Engine::Ref<AssetLoaderBase> self(this);
    return Request(
        assetBundleName,
        [self, assetBundleName, completedEvent](const std::shared_ptr<Engine::AssetBundle>&) {
            if (self) self->Unload(assetBundleName, false, false);
            if (completedEvent) completedEvent();
        },
        std::move(errorEvent), std::move(retryHandlingEvent));
}

float AssetLoaderBase::DownloadProgress() {
    // The pointers differ when a load has started or ended since the last pump. A start gives null
    // against the record, an end gives the record against null, and both report 1.
    if (previousAsset_ != loadingAsset_) return 1.f;
    if (!previousAsset_) return 0.f;
    return DownloadProgress(previousAsset_->AssetBundleName());
}

float AssetLoaderBase::DownloadProgress(const std::string& assetBundleName) {
    auto record = FindRecord(assetBundleName);
    return record ? record->TotalProgress() : 0.f;
}

std::string AssetLoaderBase::GetAssetBundleUrl(const std::string& assetBundleName) const {
    return StringExtensions::UrlCombine(AssetBundleUtil::PlatformBaseUrl().value_or(""), Lower(assetBundleName));
}

std::string AssetLoaderBase::GetAssetBundleDownloadUrl(const std::string& assetBundleName) const {
    // A temporary record without dependencies or callbacks, built only to ask for the file name.
    // It never enters the list, and the manifest passed to it may be null.
    CachedAssetBundleData probe(assetBundleName, {}, {}, {});
    return StringExtensions::UrlCombine(AssetBundleUtil::PlatformBaseUrl().value_or(""),
                                        probe.GetFilename(assetBundleManifest_.get()));
}

// Without a manifest there is no hash to compare, so the answer is false. With isDependencies one
// uncached dependency is enough to make it false.
bool AssetLoaderBase::IsAlreadyDownloaded(const std::string& assetBundleName, bool isDependencies) {
    if (!assetBundleManifest_) return false;
    auto cached = [this](const std::string& name) {
        // The URL the bundle is downloaded from, so that the answer agrees with the cache also
        // when a file-name extension is configured.
        return Engine::DownloadCache::Current().IsVersionCached(GetAssetBundleDownloadUrl(name),
                                                                 assetBundleManifest_->GetAssetBundleHash(name));
    };
    if (!cached(assetBundleName)) return false;
    if (!isDependencies) return true;
    for (const auto& d : GetDependenciesBundleName(assetBundleName))
        if (!cached(d)) return false;
    return true;
}

// Walks the dependencies depth first and lists the deepest first, without duplicates. If A lists B
// and C, and B lists D, the result is D, B, C.
std::vector<std::string> AssetLoaderBase::GetDependenciesBundleName(const std::string& mainAssetBundleName) const {
    std::vector<std::string> out;
    if (!assetBundleManifest_) return out;
    // Holds the current path, not everything seen, so a bundle reached by two branches is walked
    // twice and the check on out removes the repeats. In a cycle the main bundle itself can appear
    // in the result.
    std::vector<std::string> visiting;
    std::function<void(const std::string&)> collect = [&](const std::string& main) {
        if (std::find(visiting.begin(), visiting.end(), Lower(main)) != visiting.end()) return;  // a cycle
        visiting.push_back(Lower(main));
        auto all = assetBundleManifest_->GetAllDependencies(main);
        for (const auto& d : all) collect(d);
        for (const auto& d : all)
            if (std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
        visiting.pop_back();
    };
    collect(mainAssetBundleName);
    return out;
}

void AssetLoaderBase::Release() {
    // Works on a copy, so the loop stays valid even if releasing a record leads to a change of the
    // list.
    auto records = cachedAssetList_;
    for (auto& r : records) r->Release(true, false);
    cachedAssetList_.clear();
    // Without the manifest the next Update stops the pump, so Initialize must run again before
    // further bundles load. Frame steps already added are kept.
    assetBundleManifest_.reset();
    loadingAsset_.reset();
    previousAsset_.reset();
    ClearManifestLoadedEvent();
}

}  // namespace QV::AssetBundle
