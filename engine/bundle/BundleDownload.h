#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "tarn/engine/codec/Bytes.h"
#include "tarn/engine/net/HttpTransport.h"

namespace Engine::detail {

// The transfer under a bundle request or a legacy download: a GET over the runtime's HTTP transport
// (with its progress), or a read of a local file that completes from the next frame on, as a
// download would. Dropping every reference to it abandons the transfer.
class BundleDownload {
public:
    // The size limit of a download when the caller knows none: the largest asset a bundle may hold.
    static constexpr std::uint64_t DefaultMaxBytes = std::uint64_t{256} << 20;

    // Starts a GET of an http:// or https:// URL; with `allowFiles`, a file:// URL or a plain path is
    // read from disk instead. Anything else fails (from the next frame on). An answer or file larger
    // than `maxBytes` fails with `tooLarge` (receiving stops there).
    static std::shared_ptr<BundleDownload> Start(const std::string& url, bool allowFiles,
                                                 std::uint64_t maxBytes = DefaultMaxBytes);
    ~BundleDownload();
    BundleDownload(const BundleDownload&) = delete;
    BundleDownload& operator=(const BundleDownload&) = delete;

    bool Done();
    // 0 until the first bytes arrive, 1 once done; in between the share of the expected length,
    // or a value that still grows with every byte when the length is unknown.
    float Progress();

    const std::string& url() const { return url_; }
    // The transfer failed before an answer arrived (or the file could not be read).
    bool networkError = false;
    // The answer (or file) passed the size limit; networkError is set too.
    bool tooLarge = false;
    long status = 0;
    std::string error;
    Bytes body;
    std::uint64_t received = 0;
    std::int64_t expected = -1;  // from Content-Length; -1 while unknown

private:
    BundleDownload() = default;
    void ReadFileOrFail();

    std::string url_;
    bool done_ = false;
    std::weak_ptr<HttpTransport> transport_;
    HttpTransport::Id id_ = 0;
    bool local_ = false;  // a file read or a URL refused: finished by Done() from the next frame on
    std::string filePath_;
    std::uint64_t maxBytes_ = DefaultMaxBytes;
    std::string refusal_;
    long startFrame_ = 0;
};

}  // namespace Engine::detail
