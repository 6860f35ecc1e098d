// HTTP in the browser: the same polled client over fetch(). The browser checks certificates itself;
// a blocking exchange cannot exist on the page's only thread, so HttpBlockingClient fails at once.
#include <map>
#include <stdexcept>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/HttpBlockingClient.h"
#include "engine/net/HttpClient.h"
#include "engine/net/web/WebFetch.h"

namespace Engine {

// Holds each exchange from Send until Poll delivers it or Cancel drops it. The map is ordered by
// id, so exchanges that end in the same Poll are delivered in the order they were sent.
struct HttpClient::Impl {
    struct Pending {
        int transfer = 0;  // 0: failed before sending
        Callback callback;
        std::string setupError;
    };
    // Incremented before use, so the first id is 1.
    Id nextId = 0;
    std::map<Id, Pending> pending;

    // Stops the running fetches without calling anyone back.
    ~Impl() {
        for (auto& [id, p] : pending)
            if (p.transfer) detail::WebFetch::Abort(p.transfer);
    }

    Id Send(HttpRequest request, Callback callback) {
        Id id = ++nextId;
        Pending p;
        p.callback = std::move(callback);
        if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0) {
            p.setupError = "Only http:// and https:// addresses can be requested: " + request.url;
        } else {
            p.transfer = detail::WebFetch::Start(request);
        }
        pending.emplace(id, std::move(p));
        return id;
    }

    bool Cancel(Id id) {
        auto it = pending.find(id);
        if (it == pending.end()) return false;
        if (it->second.transfer) detail::WebFetch::Abort(it->second.transfer);
        pending.erase(it);
        return true;
    }

    void Poll() {
        // Ended exchanges leave the map before any callback runs, because a callback may call Send
        // or Cancel and change the map during the walk. Once collected here an exchange is no
        // longer pending: Cancel returns false for it and its callback still runs.
        std::vector<std::pair<Callback, HttpResponse>> done;
        for (auto it = pending.begin(); it != pending.end();) {
            HttpResponse r;
            if (!it->second.transfer) {
                r.error = it->second.setupError;
            } else if (!detail::WebFetch::Finished(it->second.transfer, r)) {
                ++it;
                continue;
            }
            done.emplace_back(std::move(it->second.callback), std::move(r));
            it = pending.erase(it);
        }
        for (auto& [cb, response] : done)
            if (cb) cb(response);
    }
};

HttpClient::HttpClient() : impl_(std::make_shared<Impl>()) {}
HttpClient::~HttpClient() = default;

HttpClient::Id HttpClient::Send(HttpRequest request, Callback callback) {
    return impl_->Send(std::move(request), std::move(callback));
}
bool HttpClient::Cancel(Id id) { return impl_->Cancel(id); }
void HttpClient::Poll() {
    // A callback may destroy the client; this extra reference keeps Impl alive until Poll returns.
    auto keep = impl_;
    keep->Poll();
}
std::size_t HttpClient::PendingCount() const { return impl_->pending.size(); }

Observable<HttpResponse> HttpClient::Request(HttpRequest request) {
    // Held weakly, so an observable that outlives the client does not keep its exchanges going;
    // subscribing then reports an error instead.
    std::weak_ptr<Impl> weak = impl_;
    return Observable<HttpResponse>([weak, request](Observer<HttpResponse> o) -> Disposable {
        auto impl = weak.lock();
        if (!impl) {
            if (o.onError) o.onError(std::make_exception_ptr(std::runtime_error("the HTTP client has ended")));
            return Disposable::Empty();
        }
        // Shared by the callback and the disposable. It is set before onNext, so disposing from
        // inside onNext finds nothing left to cancel.
        auto finished = std::make_shared<bool>(false);
        Id id = impl->Send(request, [o, finished](const HttpResponse& r) {
            *finished = true;
            // A failed exchange also comes through onNext, with its error text filled in, and then
            // completes.
            if (o.onNext) o.onNext(r);
            if (o.onCompleted) o.onCompleted();
        });
        return Disposable([weak, id, finished] {
            if (*finished) return;
            if (auto i = weak.lock()) i->Cancel(id);
        });
    });
}

namespace {
struct HttpClientService {
    HttpClient client;
    HttpClientService() {
        // The system captures this, so the service must stay at its address while the system can
        // run.
        Runtime::Current().AddSystem(FramePhase::Update, -1000, [this] { client.Poll(); });
    }
};
}  // namespace

HttpClient& HttpClient::Current() { return Runtime::Current().Service<HttpClientService>().client; }

HttpResponse HttpBlockingClient::Send(HttpRequest request) {
    HttpResponse r;
    r.error = "A blocking HTTP exchange is not possible in the browser (" + request.url + ")";
    return r;
}

}  // namespace Engine
