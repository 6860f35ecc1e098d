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

// The older download facility: starts at once, moves on once a frame, and reports any failure,
// an error status included, as error text. Besides http:// and https:// URLs it reads file://
// URLs and plain paths (the read-only streaming-assets folder).
class LegacyDownload {
public:
    explicit LegacyDownload(std::string url);
    // A bundle through the download cache, keyed by the URL and `version`; a non-zero `crc` is the
    // CRC-32 the file must have.
    static std::shared_ptr<LegacyDownload> LoadFromCacheOrDownload(std::string url, const Hash128& version,
                                                                   std::uint32_t crc = 0);
    ~LegacyDownload();
    LegacyDownload(const LegacyDownload&) = delete;
    LegacyDownload& operator=(const LegacyDownload&) = delete;

    const std::string& url() const { return url_; }
    bool isDone() const;
    float progress() const;
    // Bytes received so far, and the length announced (-1 while unknown).
    std::uint64_t downloadedBytes() const;
    std::int64_t expectedBytes() const;
    // Empty on success; otherwise what went wrong ("HTTP 404 Not Found", "Couldn't connect ...").
    const std::string& error() const;
    const Bytes& bytes() const;
    std::string text() const { return ToText(bytes()); }
    // The downloaded bytes opened as a bundle (once); null if they are not one.
    std::shared_ptr<AssetBundle> assetBundle() const;

    // Abandons a running download; it then reads as done with an error.
    void Dispose();

private:
    LegacyDownload(std::string url, bool cached, Hash128 version, std::uint32_t crc);
    void Advance() const;

    std::string url_;
    bool cached_ = false;
    Hash128 version_;
    std::uint32_t crc_ = 0;
    mutable bool readingCache_ = false;
    mutable bool done_ = false;
    mutable std::string error_;
    mutable Bytes bytes_;
    mutable bool bundleTried_ = false;
    mutable std::uint64_t downloaded_ = 0;
    mutable std::int64_t expected_ = -1;
    mutable std::shared_ptr<AssetBundle> bundle_;
    mutable std::shared_ptr<detail::BundleDownload> job_;
};

}  // namespace Engine
