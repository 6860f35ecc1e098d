// The desktop HTTP transport: libcurl's multi interface, moved on by Poll() without blocking.
#include "tarn/engine/net/CurlLibrary.h"

#include <map>
#include <utility>
#include <vector>

#include "tarn/engine/net/HttpTransfer.h"
#include "tarn/engine/net/PolledHttpTransport.h"

namespace Engine {

namespace {

// pending_ holds each request under its id, and byHandle_ leads from a libcurl easy handle back to
// that id. Poll() works in two phases: it first gathers progress and results into local lists,
// then runs the callbacks, so a callback may start or cancel requests without upsetting a loop
// over pending_.
class CurlHttpTransport final : public detail::PolledHttpTransport<std::unique_ptr<detail::HttpTransfer>> {
public:
    CurlHttpTransport() = default;
    ~CurlHttpTransport() override {
        // libcurl wants easy handles taken out of the multi handle before they are destroyed, and
        // the multi handle cleaned up last. Clearing pending_ destroys the transfers without
        // running their callbacks.
        for (auto& [id, p] : pending_)
            if (p.transfer && multi_) detail::Curl().multi_remove_handle(multi_, static_cast<CURL*>(p.transfer->Handle()));
        pending_.clear();
        if (multi_) detail::Curl().multi_cleanup(multi_);
    }

    Id Start(HttpRequest request, Callback done) override {
        auto [id, at] = Open(request, std::move(done));
        Pending& p = *at;
        p.transfer = detail::HttpTransfer::Create(std::move(request), p.setupError);
        // Made with the first request, once the library is open (making a transfer opened it).
        if (p.transfer && !multi_) multi_ = detail::Curl().multi_init();
        if (p.transfer && !multi_) {
            p.transfer.reset();
            p.setupError = "the HTTP transport is not available";
        }
        if (p.transfer) {
            CURL* easy = static_cast<CURL*>(p.transfer->Handle());
            CURLMcode mc = detail::Curl().multi_add_handle(multi_, easy);
            // A refused handle drops the transfer but keeps the pending entry, so the caller still
            // hears of the failure through its callback.
            if (mc != CURLM_OK) {
                p.transfer.reset();
                p.setupError = detail::Curl().multi_strerror(mc);
            } else {
                byHandle_[easy] = id;
            }
        }
        // Without a transfer libcurl will never report an end for this id, so it is queued here
        // and the next Poll() delivers setupError. The callback therefore never runs inside Start.
        if (!p.transfer) failedEarly_.push_back(id);
        return id;
    }

    void Poll() override {
        if (polling_) return;  // a callback that polls again would deliver out of order
        polling_ = true;
        std::vector<Ended> ended;
        for (Id id : failedEarly_) {
            auto it = pending_.find(id);
            if (it == pending_.end()) continue;  // cancelled meanwhile
            Ended e;
            e.done = std::move(it->second.done);
            e.response.error = it->second.setupError;
            ended.push_back(std::move(e));
            pending_.erase(it);
        }
        failedEarly_.clear();

        std::vector<std::pair<Id, HttpProgress>> moved;
        // With no handle in the multi there is nothing to drive, and multi_ may still be null if
        // every request so far failed in setup.
        if (multi_ && !byHandle_.empty()) {
            int running = 0;
            detail::Curl().multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = detail::Curl().multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // Both values are copied out now because the message does not survive the
                // multi_remove_handle call below.
                CURL* easy = msg->easy_handle;
                CURLcode code = msg->data.result;
                auto h = byHandle_.find(easy);
                if (h == byHandle_.end()) continue;
                Id id = h->second;
                byHandle_.erase(h);
                detail::Curl().multi_remove_handle(multi_, easy);
                auto it = pending_.find(id);
                if (it == pending_.end()) continue;
                Pending& p = it->second;
                Ended e;
                e.done = std::move(p.done);
                // Progress is read before Finish() takes the result. If 4096 bytes were reported
                // and 5000 have now arrived, the final onProgress gets 5000 just before the
                // answer; if the counts are equal there is no extra call.
                HttpProgress last = p.transfer->Progress();
                if (p.onProgress && last.received != p.reported) {
                    e.onProgress = std::move(p.onProgress);
                    e.progress = last;
                }
                e.response = p.transfer->Finish(static_cast<int>(code));
                ended.push_back(std::move(e));
                pending_.erase(it);
            }
            // Ended transfers have already left pending_, so a request lands in either `ended` or
            // `moved` for one poll, not both. Bytes that came in several pieces since the last
            // poll make a single report.
            for (auto& [id, p] : pending_) {
                if (!p.transfer || !p.onProgress) continue;
                HttpProgress now = p.transfer->Progress();
                if (now.received == p.reported) continue;
                p.reported = now.received;
                moved.emplace_back(id, now);
            }
        }
        polling_ = false;
        for (auto& [id, progress] : moved) {
            auto it = pending_.find(id);  // an earlier callback may have cancelled it
            if (it == pending_.end() || !it->second.onProgress) continue;
            // A copy, because the callback may cancel its own request and so destroy the stored
            // function while it is running.
            auto onProgress = it->second.onProgress;
            onProgress(progress);
        }
        // These entries own their callbacks and responses and are already gone from pending_, so
        // this loop touches nothing but locals.
        for (auto& e : ended) {
            if (e.onProgress) e.onProgress(e.progress);
            if (e.done) e.done(e.response);
        }
    }

private:
    // Erasing the handle keeps byHandle_ to transfers still in the multi, which Poll() relies on
    // when it tests for an empty map.
    void Abort(std::unique_ptr<detail::HttpTransfer>& transfer) override {
        CURL* easy = static_cast<CURL*>(transfer->Handle());
        detail::Curl().multi_remove_handle(multi_, easy);
        byHandle_.erase(easy);
    }

    struct Ended {
        Callback done;
        std::function<void(const HttpProgress&)> onProgress;  // set when the last bytes are unreported
        HttpProgress progress;
        HttpResponse response;
    };

    CURLM* multi_ = nullptr;
    std::map<CURL*, Id> byHandle_;
    std::vector<Id> failedEarly_;
    bool polling_ = false;
};

}  // namespace

std::shared_ptr<HttpTransport> HttpTransport::CreateDefault() { return std::make_shared<CurlHttpTransport>(); }

}  // namespace Engine
