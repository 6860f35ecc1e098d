// The browser's HTTP transport: fetch() under the same polled contract as the desktop's (callbacks
// and progress only from Poll()). The browser checks certificates itself. A blocking exchange
// cannot exist on the page's only thread, so HttpBlockingClient fails at once.
#include <map>
#include <vector>

#include "tarn/engine/net/HttpBlockingClient.h"
#include "tarn/engine/net/PolledHttpTransport.h"
#include "tarn/engine/net/web/WebFetch.h"

namespace Engine {

namespace {

// A transfer is the page's fetch handle; 0: failed before sending.
class WebHttpTransport final : public detail::PolledHttpTransport<int> {
public:
    ~WebHttpTransport() override {
        for (auto& [id, p] : pending_)
            if (p.transfer) detail::WebFetch::Abort(p.transfer);
    }

    Id Start(HttpRequest request, Callback done) override {
        auto [id, at] = Open(request, std::move(done));
        Pending& p = *at;
        if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0) {
            p.setupError = "Only http:// and https:// addresses can be requested: " + request.url;
        } else {
            p.transfer = detail::WebFetch::Start(request);
        }
        return id;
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

private:
    void Abort(int& transfer) override { detail::WebFetch::Abort(transfer); }
};

}  // namespace

std::shared_ptr<HttpTransport> HttpTransport::CreateDefault() { return std::make_shared<WebHttpTransport>(); }

HttpResponse HttpBlockingClient::Send(HttpRequest request) {
    HttpResponse r;
    r.error = "A blocking HTTP exchange is not possible in the browser (" + request.url + ")";
    return r;
}

}  // namespace Engine
