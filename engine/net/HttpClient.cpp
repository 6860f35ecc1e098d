#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <map>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/HttpTransfer.h"

namespace Engine {

struct HttpClient::Impl {
    struct Pending {
        std::unique_ptr<detail::HttpTransfer> transfer;  // null: failed before sending
        Callback callback;
        std::string setupError;
    };

    CURLM* multi = nullptr;
    Id nextId = 0;
    std::map<Id, Pending> pending;
    std::map<CURL*, Id> byHandle;
    std::vector<Id> failedEarly;
    bool polling = false;

    Impl() { multi = curl_multi_init(); }
    ~Impl() {
        for (auto& [id, p] : pending)
            if (p.transfer && multi) curl_multi_remove_handle(multi, static_cast<CURL*>(p.transfer->Handle()));
        pending.clear();
        if (multi) curl_multi_cleanup(multi);
    }

    Id Send(HttpRequest request, Callback callback) {
        Id id = ++nextId;
        Pending p;
        p.callback = std::move(callback);
        p.transfer = detail::HttpTransfer::Create(std::move(request), p.setupError);
        if (p.transfer && !multi) {
            p.transfer.reset();
            p.setupError = "the HTTP transport is not available";
        }
        if (p.transfer) {
            CURL* easy = static_cast<CURL*>(p.transfer->Handle());
            CURLMcode mc = curl_multi_add_handle(multi, easy);
            if (mc != CURLM_OK) {
                p.transfer.reset();
                p.setupError = curl_multi_strerror(mc);
            } else {
                byHandle[easy] = id;
            }
        }
        if (!p.transfer) failedEarly.push_back(id);
        pending.emplace(id, std::move(p));
        return id;
    }

    bool Cancel(Id id) {
        auto it = pending.find(id);
        if (it == pending.end()) return false;
        if (it->second.transfer) {
            CURL* easy = static_cast<CURL*>(it->second.transfer->Handle());
            curl_multi_remove_handle(multi, easy);
            byHandle.erase(easy);
        }
        pending.erase(it);
        return true;
    }

    void Poll() {
        if (polling) return;  // a callback that polls again would deliver out of order
        polling = true;
        std::vector<std::pair<Callback, HttpResponse>> done;

        for (Id id : failedEarly) {
            auto it = pending.find(id);
            if (it == pending.end()) continue;  // cancelled meanwhile
            HttpResponse r;
            r.error = it->second.setupError;
            done.emplace_back(std::move(it->second.callback), std::move(r));
            pending.erase(it);
        }
        failedEarly.clear();

        if (multi && !byHandle.empty()) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                CURLcode code = msg->data.result;
                auto h = byHandle.find(easy);
                if (h == byHandle.end()) continue;
                Id id = h->second;
                byHandle.erase(h);
                curl_multi_remove_handle(multi, easy);
                auto it = pending.find(id);
                if (it == pending.end()) continue;
                HttpResponse r = it->second.transfer->Finish(static_cast<int>(code));
                done.emplace_back(std::move(it->second.callback), std::move(r));
                pending.erase(it);
            }
        }
        polling = false;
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
    // Callbacks may drop the last owner of this client; keep the state alive until Poll returns.
    auto keep = impl_;
    keep->Poll();
}
std::size_t HttpClient::PendingCount() const { return impl_->pending.size(); }

Observable<HttpResponse> HttpClient::Request(HttpRequest request) {
    std::weak_ptr<Impl> weak = impl_;
    return Observable<HttpResponse>([weak, request](Observer<HttpResponse> o) -> Disposable {
        auto impl = weak.lock();
        if (!impl) {
            if (o.onError) o.onError(std::make_exception_ptr(std::runtime_error("the HTTP client has ended")));
            return Disposable::Empty();
        }
        auto finished = std::make_shared<bool>(false);
        Id id = impl->Send(request, [o, finished](const HttpResponse& r) {
            *finished = true;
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
        Runtime::Current().AddSystem(FramePhase::Update, -1000, [this] { client.Poll(); });
    }
};
}  // namespace

HttpClient& HttpClient::Current() { return Runtime::Current().Service<HttpClientService>().client; }

}  // namespace Engine
