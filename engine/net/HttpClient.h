#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "tarn/engine/net/HttpMessage.h"
#include "tarn/engine/net/HttpTransport.h"
#include "tarn/engine/rx/Observable.h"

namespace Engine {

// Asynchronous HTTP on the main thread, over an HttpTransport: requests progress and complete only
// inside Poll(), so every callback runs on the thread that polls. The runtime's client (Current())
// uses the runtime's transport, which the runtime polls once a frame.
class HttpClient {
public:
    using Callback = HttpTransport::Callback;
    using Id = HttpTransport::Id;

    // A client with a transport of its own, moved on by its Poll().
    HttpClient();
    explicit HttpClient(std::shared_ptr<HttpTransport> transport);
    ~HttpClient();  // with a transport of its own: abandons every pending request without calling back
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

    // The client of the current runtime (made on first use; its transport is polled every frame).
    static HttpClient& Current();

private:
    std::shared_ptr<HttpTransport> transport_;
};

}  // namespace Engine
