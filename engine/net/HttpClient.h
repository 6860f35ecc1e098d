#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/net/HttpMessage.h"
#include "engine/rx/Observable.h"

namespace Engine {

// Asynchronous HTTP on the main thread: requests progress and complete only inside Poll(), so
// every callback runs on the thread that polls. The runtime's client (Current()) is polled once a
// frame in the Update phase, before the frame clock's update tick.
//
// TLS certificates and host names are always verified; redirects are not followed; the response
// body is handed over exactly as received (no content decoding).
class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    using Id = std::uint64_t;

    HttpClient();
    ~HttpClient();  // abandons every pending request without calling back
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a request. The callback runs once, from a later Poll(), with the response or the
    // failure (a request that cannot even be sent fails there too, never here).
    Id Send(HttpRequest request, Callback callback);
    // Abandons a pending request; its callback never runs. False when it is no longer pending.
    bool Cancel(Id id);
    // Moves every transfer on without blocking and delivers the ones that ended.
    void Poll();
    std::size_t PendingCount() const;

    // A cold stream: each subscription sends the request and emits its response, then completes.
    // Disposing the subscription abandons the request.
    Observable<HttpResponse> Request(HttpRequest request);

    // The client of the current runtime (made on first use, polled every frame).
    static HttpClient& Current();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace Engine
