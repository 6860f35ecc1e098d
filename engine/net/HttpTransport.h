#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "tarn/engine/net/HttpMessage.h"

namespace Engine {

// Moves HTTP exchanges on without blocking: requests progress and complete only inside Poll(), so
// every callback runs on the thread that polls. Both the HTTP client and the bundle downloads go
// through the runtime's transport (Current()), polled once a frame in the Update phase before the
// frame clock's update tick. The desktop backend drives libcurl's multi interface; another
// platform's backend provides CreateDefault() instead.
//
// TLS certificates and host names are always verified; redirects are not followed; the response
// body is handed over exactly as received (no content decoding).
class HttpTransport {
public:
    using Id = std::uint64_t;
    using Callback = std::function<void(const HttpResponse&)>;

    virtual ~HttpTransport() = default;  // abandons every pending exchange without calling back

    // Starts an exchange. `done` runs once, from a later Poll(), with the response or the failure (an
    // exchange that cannot even be sent fails there too, never here). The request's onProgress runs
    // from Poll() each time more of the body has arrived.
    virtual Id Start(HttpRequest request, Callback done) = 0;
    // Abandons a pending exchange; its callbacks never run. False when it is no longer pending.
    virtual bool Cancel(Id id) = 0;
    // Moves every exchange on without blocking and delivers progress and the ones that ended.
    virtual void Poll() = 0;
    virtual std::size_t PendingCount() const = 0;

    // This platform's transport, on its own (not polled by any runtime).
    static std::shared_ptr<HttpTransport> CreateDefault();
    // The transport of the current runtime (made on first use, polled every frame).
    static const std::shared_ptr<HttpTransport>& Current();
};

}  // namespace Engine
