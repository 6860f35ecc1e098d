/*
 * Runs one bundle or file request as a small state machine that has no thread of its own. Send()
 * either starts a read of the cached file or a network GET, and leaves the transfer in job_. The
 * const getters defined here first call Advance(), which does nothing until that transfer is done
 * and then settles the outcome, which is why the result fields are mutable. A cached copy that
 * fails to open sends the request back to the network, so one request can use two transfers in
 * turn.
 */
#include "tarn/engine/bundle/BundleRequest.h"

#ifdef __EMSCRIPTEN__
#include "tarn/engine/codec/Deflate.h"
#else
#include <zlib.h>
#endif

#include "tarn/engine/core/Log.h"
#include "tarn/engine/bundle/BundleDownload.h"
#include "tarn/engine/bundle/DownloadCache.h"

namespace Engine {

std::uint32_t BundleCrc32(ByteSpan bytes) {
#ifdef __EMSCRIPTEN__
    return Deflate::Crc32(bytes);
#else
    // crc32() with a null buffer returns the starting value, which is also the result for empty
    // input.
    uLong crc = crc32(0L, Z_NULL, 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // zlib takes the length as a uInt, so larger input is fed in pieces of at most 1 GiB: 2.5
        // GiB takes three passes of 1, 1 and 0.5 GiB, each carrying the running value on.
        uInt n = static_cast<uInt>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        crc = crc32(crc, bytes.data() + done, n);
        done += n;
    }
    return static_cast<std::uint32_t>(crc);
#endif
}

BundleRequest::BundleRequest(std::string url, Mode mode, Hash128 version, std::uint32_t crc)
    : url_(std::move(url)), mode_(mode), version_(version), crc_(crc), maxBytes_(detail::BundleDownload::DefaultMaxBytes) {}

BundleRequest& BundleRequest::SetMaxBytes(std::uint64_t maxBytes) {
    // Ignored once sent, so a download that replaces a damaged cached copy runs under the same
    // limit as the first transfer.
    if (!sent_) maxBytes_ = maxBytes;
    return *this;
}

BundleRequest::~BundleRequest() = default;

std::shared_ptr<BundleRequest> BundleRequest::Get(std::string url) {
    return std::shared_ptr<BundleRequest>(new BundleRequest(std::move(url), Mode::Bytes, {}, 0));
}

std::shared_ptr<BundleRequest> BundleRequest::GetAssetBundle(std::string url, std::uint32_t crc) {
    return std::shared_ptr<BundleRequest>(new BundleRequest(std::move(url), Mode::Bundle, {}, crc));
}

std::shared_ptr<BundleRequest> BundleRequest::GetAssetBundle(std::string url, const Hash128& version, std::uint32_t crc) {
    return std::shared_ptr<BundleRequest>(new BundleRequest(std::move(url), Mode::CachedBundle, version, crc));
}

BundleRequest& BundleRequest::Send() {
    if (sent_) return *this;
    sent_ = true;
    auto& cache = DownloadCache::Current();
    if (mode_ == Mode::CachedBundle && cache.IsVersionCached(url_, version_)) {
        readingCache_ = true;
        // Files are allowed here because the path comes from the cache and not from the caller's
        // URL.
        job_ = detail::BundleDownload::Start(cache.PathFor(url_, version_), true, maxBytes_);
    } else {
        StartDownload();
    }
    return *this;
}

void BundleRequest::StartDownload() const {
    // Cleared so that the next Advance() treats the finished job as a download and not as another
    // cache read.
    readingCache_ = false;
    // Only the network: a URL never reads a local file through this request.
    job_ = detail::BundleDownload::Start(url_, false, maxBytes_);
}

void BundleRequest::Advance() const {
    // Without a job (not sent yet) or once done there is nothing to move on, so getters may call
    // this at any time.
    if (done_ || !job_ || !job_->Done()) return;
    if (readingCache_) {
        std::string why;
        std::shared_ptr<AssetBundle> bundle;
        if (!job_->networkError) {
            // A crc_ of 0 means no check was asked for.
            if (crc_ != 0 && BundleCrc32(job_->body) != crc_) why = "its CRC differs";
            else bundle = AssetBundle::LoadFromMemory(std::move(job_->body), &why);
        }
        if (bundle) {
            bundle_ = std::move(bundle);
            fromCache_ = true;
            // A cache read has no HTTP answer; 200 makes responseCode() read like a successful
            // download.
            status_ = 200;
            done_ = true;
            job_.reset();
            return;
        }
        // A damaged cache file must not stay under a name that reads as cached.
        Log::WarningF("The cached copy of {} cannot be read ({}); downloading it again", url_,
                      job_->networkError ? job_->error : why);
        // Removed before the new download starts, so that a failing download does not leave the
        // bad file for the next request. done_ stays false, and the caller sees one request still
        // running.
        DownloadCache::Current().Remove(url_, version_);
        StartDownload();
        return;
    }
    FinishDownload();
}

void BundleRequest::FinishDownload() const {
    // This reference dies with job_.reset(), so everything needed is copied or moved out of it
    // first.
    detail::BundleDownload& j = *job_;
    networkError_ = j.networkError;
    tooLarge_ = j.tooLarge;
    status_ = j.status;
    error_ = j.error;
    downloaded_ = j.received;
    expected_ = j.expected;
    done_ = true;
    if (mode_ == Mode::Bytes) {
        // The body is kept whatever the status: for a 404, data() holds the error page and
        // isHttpError() tells it apart.
        data_ = std::move(j.body);
        job_.reset();
        return;
    }
    if (networkError_ || status_ >= 400) {
        job_.reset();
        return;
    }
    Bytes body = std::move(j.body);
    job_.reset();
    if (crc_ != 0 && BundleCrc32(body) != crc_) {
        // Neither failure flag is set for a bad CRC or a file that is not a bundle; callers notice
        // by error() or a null assetBundle().
        error_ = "the downloaded bundle does not have the expected CRC";
        return;
    }
    std::string why;
    Bytes copy;
    // Opening the bundle consumes `body`, so the bytes to be stored are copied first; other modes
    // avoid the extra memory.
    if (mode_ == Mode::CachedBundle) copy = body;
    bundle_ = AssetBundle::LoadFromMemory(std::move(body), &why);
    if (!bundle_) {
        error_ = "the downloaded file is not a bundle: " + why;
        return;
    }
    if (mode_ == Mode::CachedBundle) {
        auto& cache = DownloadCache::Current();
        std::string storeError;
        // A failed store costs only the caching; the opened bundle is still delivered.
        if (cache.enabled() && !cache.Store(url_, version_, copy, storeError))
            Log::WarningF("Cannot keep {} in the download cache: {}", url_, storeError);
    }
}

bool BundleRequest::isDone() const {
    Advance();
    return done_;
}

float BundleRequest::downloadProgress() const {
    Advance();
    if (done_) return 1.f;
    // A cache read shows no progress, so the figure does not fall back if a download has to
    // follow.
    if (!job_ || readingCache_) return 0.f;
    return job_->Progress();
}

std::uint64_t BundleRequest::downloadedBytes() const {
    Advance();
    if (done_) return fromCache_ ? 0 : downloaded_;
    return job_ && !readingCache_ ? job_->received : 0;
}

std::int64_t BundleRequest::expectedBytes() const {
    Advance();
    if (done_) return fromCache_ ? -1 : expected_;
    return job_ && !readingCache_ ? job_->expected : -1;
}

bool BundleRequest::isNetworkError() const {
    Advance();
    return networkError_;
}

bool BundleRequest::isTooLarge() const {
    Advance();
    return tooLarge_;
}

bool BundleRequest::isHttpError() const {
    Advance();
    return done_ && !networkError_ && status_ >= 400;
}

long BundleRequest::responseCode() const {
    Advance();
    return status_;
}

const std::string& BundleRequest::error() const {
    Advance();
    return error_;
}

const Bytes& BundleRequest::data() const {
    Advance();
    return data_;
}

std::shared_ptr<AssetBundle> BundleRequest::assetBundle() const {
    Advance();
    return bundle_;
}

bool BundleRequest::isFromCache() const {
    Advance();
    return fromCache_;
}

void BundleRequest::Dispose() {
    // Lets a transfer that has already finished settle first, so its real outcome is kept instead
    // of "Request aborted".
    Advance();
    if (done_) {
        // The outcome stays readable; the bytes and the bundle are the caller's to keep.
        Bytes().swap(data_);
        bundle_.reset();
        return;
    }
    job_.reset();
    done_ = true;
    networkError_ = true;
    error_ = "Request aborted";
}

}  // namespace Engine
