// The browser's HTTP transport: fetch() under the same polled contract as the desktop's (callbacks
// and progress only from Poll()). The browser checks certificates itself. A blocking exchange
// cannot exist on the page's only thread, so HttpBlockingClient fails at once.
#include <map>
#include <vector>

#include "engine/net/HttpBlockingClient.h"
#include "engine/net/HttpTransport.h"
#include "engine/net/web/WebFetch.h"

namespace Engine {

namespace {

class WebHttpTransport final : public HttpTransport {
public:
    ~WebHttpTransport() override {
        for (auto& [id, p] : pending_)
            if (p.transfer) detail::WebFetch::Abort(p.transfer);
    }

    Id Start(HttpRequest request, Callback done) override {
        Id id = ++nextId_;
        Pending p;
        p.done = std::move(done);
        p.onProgress = std::move(request.onProgress);
        request.onProgress = nullptr;
        if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0) {
            p.setupError = "Only http:// and https:// addresses can be requested: " + request.url;
        } else {
            p.transfer = detail::WebFetch::Start(request);
        }
        pending_.emplace(id, std::move(p));
        return id;
    }

    bool Cancel(Id id) override {
        auto it = pending_.find(id);
        if (it == pending_.end()) return false;
        if (it->second.transfer) detail::WebFetch::Abort(it->second.transfer);
        pending_.erase(it);
        return true;
    }

    void Poll() override {
        struct Ended {
            Callback done;
            HttpResponse response;
        };
        std::vector<Ended> ended;
        std::vector<std::pair<Id, HttpProgress>> progress;
        for (auto it = pending_.begin(); it != pending_.end();) {
            Pending& p = it->second;
            HttpResponse r;
            if (!p.transfer) {
                r.error = p.setupError;
            } else {
                HttpProgress now;
                detail::WebFetch::Progress(p.transfer, now.received, now.expected);
                bool finished = detail::WebFetch::Finished(p.transfer, r);
                if (finished) now.received = r.body.size();
                if (p.onProgress && now.received != p.reported) {
                    p.reported = now.received;
                    // The last report comes before the answer, as the contract says.
                    if (finished) p.onProgress(now);
                    else progress.emplace_back(it->first, now);
                }
                if (!finished) {
                    ++it;
                    continue;
                }
            }
            ended.push_back({std::move(p.done), std::move(r)});
            it = pending_.erase(it);
        }
        // Callbacks may start or cancel exchanges: they run after the walk, each looked up again.
        for (auto& [id, now] : progress) {
            auto it = pending_.find(id);
            if (it != pending_.end() && it->second.onProgress) {
                auto onProgress = it->second.onProgress;
                onProgress(now);
            }
        }
        for (auto& e : ended)
            if (e.done) e.done(e.response);
    }

    std::size_t PendingCount() const override { return pending_.size(); }

private:
    struct Pending {
        int transfer = 0;  // 0: failed before sending
        Callback done;
        std::function<void(const HttpProgress&)> onProgress;
        std::uint64_t reported = 0;
        std::string setupError;
    };
    Id nextId_ = 0;
    std::map<Id, Pending> pending_;
};

}  // namespace

std::shared_ptr<HttpTransport> HttpTransport::CreateDefault() { return std::make_shared<WebHttpTransport>(); }

HttpResponse HttpBlockingClient::Send(HttpRequest request) {
    HttpResponse r;
    r.error = "A blocking HTTP exchange is not possible in the browser (" + request.url + ")";
    return r;
}

}  // namespace Engine
