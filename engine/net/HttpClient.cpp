/*
 * Forwards requests, cancels and polls to a shared transport, and wraps the same calls as an
 * observable stream. Callbacks are handed to the transport and run from its Poll().
 */
#include "tarn/engine/net/HttpClient.h"

#include <stdexcept>
#include <utility>

#include "tarn/engine/core/Runtime.h"

namespace Engine {

HttpClient::HttpClient() : transport_(HttpTransport::CreateDefault()) {}
HttpClient::HttpClient(std::shared_ptr<HttpTransport> transport) : transport_(std::move(transport)) {}
HttpClient::~HttpClient() = default;

HttpClient::Id HttpClient::Send(HttpRequest request, Callback callback) {
    return transport_->Start(std::move(request), std::move(callback));
}
bool HttpClient::Cancel(Id id) { return transport_->Cancel(id); }
void HttpClient::Poll() {
    // Callbacks may drop the last owner of this client; keep the transport alive until Poll returns.
    auto keep = transport_;
    keep->Poll();
}
std::size_t HttpClient::PendingCount() const { return transport_->PendingCount(); }

Observable<HttpResponse> HttpClient::Request(HttpRequest request) {
    std::weak_ptr<HttpTransport> weak = transport_;
    // The stream holds the transport weakly, so an unused or forgotten stream does not keep it
    // alive. The request is captured by value and copied for each subscription, which lets one
    // stream send it many times. HTTP and transport failures arrive through onNext in the
    // response's `error`; onError is for a transport that is gone.
    return Observable<HttpResponse>([weak, request](Observer<HttpResponse> o) -> Disposable {
        auto transport = weak.lock();
        if (!transport) {
            if (o.onError) o.onError(std::make_exception_ptr(std::runtime_error("the HTTP client has ended")));
            return Disposable::Empty();
        }
        // Shared by the callback and the Disposable. It is set before onNext, so disposing from
        // inside onNext or after the end does not try to cancel.
        auto finished = std::make_shared<bool>(false);
        Id id = transport->Start(request, [o, finished](const HttpResponse& r) {
            *finished = true;
            if (o.onNext) o.onNext(r);
            if (o.onCompleted) o.onCompleted();
        });
        return Disposable([weak, id, finished] {
            if (*finished) return;
            if (auto t = weak.lock()) t->Cancel(id);
        });
    });
}

namespace {
struct HttpClientService {
    HttpClient client{HttpTransport::Current()};
};
}  // namespace

HttpClient& HttpClient::Current() { return Runtime::Current().Service<HttpClientService>().client; }

}  // namespace Engine
