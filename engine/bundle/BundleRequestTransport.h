#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/codec/Bytes.h"

namespace Engine::detail {

// One download moved on by the runtime's download transport once a frame. Bundle downloads need
// their progress while they run (a stalled download is told from a slow one by it), which the
// plain HTTP client does not report; this transport reuses its request set-up (TLS verified, no
// redirects, no proxy for loopback) and adds the progress.
struct DownloadJob {
    std::string url;
    bool done = false;
    // The transfer failed before an answer arrived (or the file could not be read).
    bool networkError = false;
    // The answer (or file) passed the job's size limit; networkError is set too.
    bool tooLarge = false;
    long status = 0;
    std::string error;
    Bytes body;
    std::uint64_t received = 0;
    std::int64_t expected = -1;  // from Content-Length; -1 while unknown

    // 0 until the first bytes arrive, 1 once done; in between the share of the expected length,
    // or a value that still grows with every byte when the length is unknown.
    float Progress() const;
};

class DownloadTransport {
public:
    DownloadTransport();
    ~DownloadTransport();
    DownloadTransport(const DownloadTransport&) = delete;
    DownloadTransport& operator=(const DownloadTransport&) = delete;

    // The transport of the current runtime (polled in every frame's Update phase).
    static DownloadTransport& Current();

    // The size limit of a download when the caller knows none: the largest asset a bundle may hold.
    static constexpr std::uint64_t DefaultMaxBytes = std::uint64_t{256} << 20;

    // Starts a GET of an http:// or https:// URL; with `allowFiles`, a file:// URL or a plain path
    // is read from disk instead. An answer or file larger than `maxBytes` fails the job (receiving
    // stops there). The job completes during a later Poll(); dropping every reference to it
    // abandons the transfer.
    std::shared_ptr<DownloadJob> Start(const std::string& url, bool allowFiles, std::uint64_t maxBytes = DefaultMaxBytes);
    void Poll();
    std::size_t ActiveCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine::detail
