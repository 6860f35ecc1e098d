/*
 * Runs a download that starts in the constructor and is settled by Advance(), which the getters
 * defined here call first. A cached version is read from disk, and if it does not open it is
 * removed and the URL fetched instead. A plain download keeps its bytes and opens them as a bundle
 * only when assetBundle() is first called, while a download meant for the cache is opened on
 * completion, before it is stored. Transfer failures end up as text in error_, and an empty error_
 * is what lets the bytes be used.
 */
#include "tarn/engine/bundle/LegacyDownload.h"

#include "tarn/engine/core/Log.h"
#include "tarn/engine/bundle/BundleRequest.h"
#include "tarn/engine/bundle/BundleDownload.h"
#include "tarn/engine/bundle/DownloadCache.h"

namespace Engine {

// A plain download neither looks in the cache nor stores to it.
LegacyDownload::LegacyDownload(std::string url) : LegacyDownload(std::move(url), false, {}, 0) {}

LegacyDownload::LegacyDownload(std::string url, bool cached, Hash128 version, std::uint32_t crc)
    : url_(std::move(url)), cached_(cached), version_(version), crc_(crc) {
    if (cached_ && DownloadCache::Current().IsVersionCached(url_, version_)) {
        readingCache_ = true;
        job_ = detail::BundleDownload::Start(DownloadCache::Current().PathFor(url_, version_), true);
    } else {
        job_ = detail::BundleDownload::Start(url_, true);
    }
}

std::shared_ptr<LegacyDownload> LegacyDownload::LoadFromCacheOrDownload(std::string url, const Hash128& version,
                                                                        std::uint32_t crc) {
    return std::shared_ptr<LegacyDownload>(new LegacyDownload(std::move(url), true, version, crc));
}

LegacyDownload::~LegacyDownload() = default;

void LegacyDownload::Advance() const {
    if (done_ || !job_ || !job_->Done()) return;
    if (readingCache_) {
        std::string why;
        if (!job_->networkError && (crc_ == 0 || BundleCrc32(job_->body) == crc_))
            bundle_ = AssetBundle::LoadFromMemory(std::move(job_->body), &why);
        // Also stops assetBundle() from replacing the bundle with an attempt on bytes_, which
        // stays empty after a cache hit.
        bundleTried_ = true;
        if (bundle_) {
            done_ = true;
            job_.reset();
            return;
        }
        // A damaged cache file must not stay under a name that reads as cached.
        Log::WarningF("The cached copy of {} cannot be read ({}); downloading it again", url_, why);
        // Removed before the retry, so a failing download does not leave the bad file to be found
        // again.
        DownloadCache::Current().Remove(url_, version_);
        readingCache_ = false;
        bundleTried_ = false;
        job_ = detail::BundleDownload::Start(url_, true);
        return;
    }
    done_ = true;
    error_ = job_->error;
    downloaded_ = job_->received;
    expected_ = job_->expected;
    // Guarantees a text for every failed transfer, because the steps below take an empty error_ as
    // success.
    if (error_.empty() && job_->networkError) error_ = "download failed";
    if (error_.empty()) bytes_ = std::move(job_->body);
    job_.reset();
    // For a plain download the bundle is left for assetBundle() to open on demand.
    if (!cached_ || !error_.empty()) return;
    // A cached download is opened now so that only a real bundle is kept under the version.
    bundleTried_ = true;
    // On a mismatch error_ stays empty and the bytes stay readable, but nothing is stored. With
    // bundleTried_ already set, assetBundle() returns null instead of opening them.
    if (crc_ != 0 && BundleCrc32(bytes_) != crc_) {
        Log::WarningF("{} does not have the expected CRC", url_);
        return;
    }
    std::string why;
    // bytes_ is not moved from, as Store() and bytes() still need it.
    bundle_ = AssetBundle::LoadFromMemory(bytes_, &why);
    if (!bundle_) {
        Log::WarningF("{} is not a bundle: {}", url_, why);
        return;
    }
    auto& cache = DownloadCache::Current();
    std::string storeError;
    if (cache.enabled() && !cache.Store(url_, version_, bytes_, storeError))
        Log::WarningF("Cannot keep {} in the download cache: {}", url_, storeError);
}

bool LegacyDownload::isDone() const {
    Advance();
    return done_;
}

float LegacyDownload::progress() const {
    Advance();
    if (done_) return 1.f;
    // Progress stays at 0 during a cache read, since a download may still have to follow.
    if (!job_ || readingCache_) return 0.f;
    return job_->Progress();
}

std::uint64_t LegacyDownload::downloadedBytes() const {
    Advance();
    if (done_) return downloaded_;
    return job_ && !readingCache_ ? job_->received : 0;
}

std::int64_t LegacyDownload::expectedBytes() const {
    Advance();
    if (done_) return expected_;
    return job_ && !readingCache_ ? job_->expected : -1;
}

const std::string& LegacyDownload::error() const {
    Advance();
    return error_;
}

const Bytes& LegacyDownload::bytes() const {
    Advance();
    return bytes_;
}

std::shared_ptr<AssetBundle> LegacyDownload::assetBundle() const {
    Advance();
    if (!done_) return nullptr;
    // Set on the first attempt whatever its result, so bytes that are not a bundle are parsed and
    // logged once, not on each call.
    if (!bundleTried_ && error_.empty()) {
        bundleTried_ = true;
        std::string why;
        bundle_ = AssetBundle::LoadFromMemory(bytes_, &why);
        if (!bundle_) Log::WarningF("{} is not a bundle: {}", url_, why);
    }
    return bundle_;
}

void LegacyDownload::Dispose() {
    // A download that has already finished is settled first and then keeps its bytes and bundle.
    Advance();
    if (done_) return;
    job_.reset();
    done_ = true;
    // The text also keeps assetBundle() from trying to open the empty bytes_.
    error_ = "Request aborted";
}

}  // namespace Engine
