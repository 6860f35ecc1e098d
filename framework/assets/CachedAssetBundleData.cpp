/*
 * Keeps the shared state of one requested bundle through loading, delivery and release. Listeners
 * gather until LoadCompleted or Error empties both lists and calls the matching one, so each is
 * called at most once. The reference count starts at 1 for the creator, grows with each Register
 * and falls with Release, which passes the loss on to the dependency records. LoadCompleted, Error
 * and a final Release use shared_from_this, so the record must be owned by a shared_ptr.
 */
#include "tarn/framework/assets/CachedAssetBundleData.h"

#include <algorithm>

#include "tarn/framework/assets/AssetBundleConfig.h"
#include "tarn/framework/assets/StringExtensions.h"

namespace QV::AssetBundle {

CachedAssetBundleData::CachedAssetBundleData(std::string assetBundleName, BundleCallback completedEvent,
                                             ErrorCallback errorEvent, RetryHandlingDelegate retryHandlingEvent)
    : CachedAssetBundleData(std::move(assetBundleName), {}, std::move(completedEvent), std::move(errorEvent),
                            std::move(retryHandlingEvent)) {}

CachedAssetBundleData::CachedAssetBundleData(std::string assetBundleName,
                                             std::vector<std::shared_ptr<CachedAssetBundleData>> dependenciesAssets,
                                             BundleCallback completedEvent, ErrorCallback errorEvent,
                                             RetryHandlingDelegate retryHandlingEvent)
    : dependenciesAssets_(std::move(dependenciesAssets)),
      assetBundleName_(std::move(assetBundleName)),
      retryHandlingEvent_(std::move(retryHandlingEvent)) {
    // Empty functions are not stored, here or in Register, so the loops that call listeners need
    // no check.
    if (completedEvent) completedEvent_.push_back(std::move(completedEvent));
    if (errorEvent) errorEvent_.push_back(std::move(errorEvent));
}

float CachedAssetBundleData::TotalProgress() const {
    if (IsLoadCompleted()) return 1.f;
    if (!isStartLoading_) return 0.f;
    float sum = progress_;
    for (auto& d : dependenciesAssets_) sum += d->TotalProgress();
    // The added 1 counts the record itself and prevents division by zero without dependencies.
    // With own progress 0.5, one loaded dependency (1) and one not started (0), the result is 1.5
    // / 3 = 0.5.
    return std::clamp(sum / static_cast<float>(dependenciesAssets_.size() + 1), 0.f, 1.f);
}

void CachedAssetBundleData::Register(BundleCallback completedEvent, ErrorCallback errorEvent) {
    // Counted even when the bundle is already there, so every Register needs its own Release.
    ++referenceCount_;
    if (IsLoadCompleted()) {
        if (completedEvent) completedEvent(assetBundle_);
        return;
    }
    if (completedEvent) completedEvent_.push_back(std::move(completedEvent));
    if (errorEvent) errorEvent_.push_back(std::move(errorEvent));
}

void CachedAssetBundleData::LoadCompleted(std::shared_ptr<Engine::AssetBundle> bundle) {
    assetBundle_ = std::move(bundle);
    // The list is moved out first, so a listener that calls Register or Release cannot change the
    // vector being walked. As the bundle is already set, a Register from a listener is answered at
    // once.
    auto listeners = std::move(completedEvent_);
    completedEvent_.clear();
    errorEvent_.clear();
    auto keep = shared_from_this();  // a listener may release the last holder of this record
    for (auto& l : listeners) l(assetBundle_);
}

void CachedAssetBundleData::Error(const AssetBundleException& exception) {
    // Set before the listeners run, so they see IsError() as true. The reference count is
    // untouched, and holders still have to release a failed record.
    isError_ = true;
    auto listeners = std::move(errorEvent_);
    errorEvent_.clear();
    completedEvent_.clear();
    auto keep = shared_from_this();
    for (auto& l : listeners) l(exception);
}

std::vector<std::shared_ptr<CachedAssetBundleData>> CachedAssetBundleData::Release(bool unloadFlag, bool isForceRelease) {
    std::vector<std::shared_ptr<CachedAssetBundleData>> released;
    // A surplus call stops here, so dependencies are not released twice. From a count of 2, the
    // first call returns an empty list and the second does the work.
    if (referenceCount_ <= 0) return released;
    --referenceCount_;
    if (referenceCount_ > 0 && !isForceRelease) return released;
    referenceCount_ = 0;
    for (auto& d : dependenciesAssets_) {
        // Force is not passed down: a dependency loses one holder and survives if other records
        // still use it.
        auto more = d->Release(unloadFlag, false);
        released.insert(released.end(), more.begin(), more.end());
    }
    completedEvent_.clear();
    errorEvent_.clear();
    if (assetBundle_) {
        assetBundle_->Unload(unloadFlag);
        assetBundle_.reset();
    }
    // Added after the dependencies, so the list runs from the deepest records up to this one.
    released.push_back(shared_from_this());
    return released;
}

std::string CachedAssetBundleData::GetFilename(const CustomAssetBundleManifest*) const {
    return StringExtensions::ToLower(assetBundleName_) + AssetBundleConfig::FilenameExtension();
}

}  // namespace QV::AssetBundle
