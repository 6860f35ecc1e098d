#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "tarn/engine/bundle/AssetBundle.h"
#include "tarn/engine/codec/Bytes.h"
#include "tarn/engine/codec/Hash128.h"

namespace Engine {

namespace detail {
class BundleDownload;
}

// A web request of the newer kind: a GET of a file or of a bundle, moved on once a frame by the
// runtime, with its progress, a done flag and two failure flags. Nothing happens until Send().
//
// A bundle request with a version goes through the download cache: a cached version is read from
// disk (a damaged cache file is dropped and downloaded again); a downloaded file that opens as a
// bundle is stored under that version. An answer with an error status is never stored.
class BundleRequest {
public:
    // The file's bytes.
    static std::shared_ptr<BundleRequest> Get(std::string url);
    // A bundle, not cached. A non-zero `crc` is the CRC-32 the file must have.
    static std::shared_ptr<BundleRequest> GetAssetBundle(std::string url, std::uint32_t crc = 0);
    // A bundle through the download cache, keyed by the URL and `version`.
    static std::shared_ptr<BundleRequest> GetAssetBundle(std::string url, const Hash128& version, std::uint32_t crc);

    ~BundleRequest();
    BundleRequest(const BundleRequest&) = delete;
    BundleRequest& operator=(const BundleRequest&) = delete;

    // The largest answer taken (before Send(); for a bundle, its size in the manifest). Past it,
    // receiving stops and the request fails as a network error with isTooLarge().
    BundleRequest& SetMaxBytes(std::uint64_t maxBytes);
    // Starts the request (once; later calls do nothing).
    BundleRequest& Send();

    const std::string& url() const { return url_; }
    bool isDone() const;
    // 0 to 1; 1 once done.
    float downloadProgress() const;
    // Bytes of the answer received so far, and the length it announced (-1 while unknown). A bundle
    // read from the download cache reports none.
    std::uint64_t downloadedBytes() const;
    std::int64_t expectedBytes() const;
    // The transfer failed: no answer arrived.
    bool isNetworkError() const;
    // An answer arrived with an error status (400 or more).
    bool isHttpError() const;
    // The answer passed the size limit (a network error too).
    bool isTooLarge() const;
    long responseCode() const;
    // What went wrong, or empty. Also set when the bytes arrived but are not a bundle.
    const std::string& error() const;
    // The downloaded bytes (not kept for bundle requests).
    const Bytes& data() const;
    // The bundle, once done; null when the request failed or the bytes are not a bundle.
    std::shared_ptr<AssetBundle> assetBundle() const;
    // The bundle came from the download cache.
    bool isFromCache() const;

    // Abandons a running transfer; the request then reads as done with an error. A request that is
    // done keeps its outcome (status, errors) and lets go of its bytes and its bundle.
    void Dispose();

private:
    enum class Mode { Bytes, Bundle, CachedBundle };
    BundleRequest(std::string url, Mode mode, Hash128 version, std::uint32_t crc);
    void Advance() const;
    void StartDownload() const;
    void FinishDownload() const;

    std::string url_;
    Mode mode_;
    Hash128 version_;
    std::uint32_t crc_;
    std::uint64_t maxBytes_;
    bool sent_ = false;
    mutable bool done_ = false;
    mutable bool readingCache_ = false;
    mutable bool networkError_ = false;
    mutable bool tooLarge_ = false;
    mutable long status_ = 0;
    mutable std::string error_;
    mutable Bytes data_;
    mutable std::shared_ptr<AssetBundle> bundle_;
    mutable bool fromCache_ = false;
    mutable std::uint64_t downloaded_ = 0;
    mutable std::int64_t expected_ = -1;
    mutable std::shared_ptr<detail::BundleDownload> job_;
};

// CRC-32 (as zlib and gzip compute it) of `bytes`.
std::uint32_t BundleCrc32(ByteSpan bytes);

}  // namespace Engine
