#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "tarn/engine/net/HttpTransport.h"

namespace Engine::detail {

// The book-keeping every backend of HttpTransport shares: exchanges not yet delivered, by id, each
// holding the backend's `Transfer` handle (empty when it failed before sending, with setupError).
template <class Transfer>
class PolledHttpTransport : public HttpTransport {
public:
    bool Cancel(Id id) override {
        auto it = pending_.find(id);
        if (it == pending_.end()) return false;
        if (it->second.transfer) Abort(it->second.transfer);
        pending_.erase(it);
        return true;
    }

    std::size_t PendingCount() const override { return pending_.size(); }

protected:
    struct Pending {
        Transfer transfer{};
        Callback done;
        std::function<void(const HttpProgress&)> onProgress;
        std::uint64_t reported = 0;  // bytes last reported to onProgress
        std::string setupError;
    };

    // Files a new exchange. Its progress callback moves out of the request so that the transfer
    // cannot call it outside Poll(). The record stays where it is until erased.
    std::pair<Id, Pending*> Open(HttpRequest& request, Callback done) {
        const Id id = ++nextId_;
        Pending& p = pending_[id];
        p.done = std::move(done);
        p.onProgress = std::exchange(request.onProgress, nullptr);
        return {id, &p};
    }

    // Stops a transfer that was started; its callbacks must never run.
    virtual void Abort(Transfer& transfer) = 0;

    std::map<Id, Pending> pending_;

private:
    Id nextId_ = 0;
};

}  // namespace Engine::detail
