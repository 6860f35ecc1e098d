/*
 * Runs an HTTP server on a loopback port inside the test process, and collects the results of
 * client calls. The constructor returns once the server accepts requests; the destructor stops it
 * and joins its thread. Requests are handled on the server's threads while the test calls `Answer`
 * and `Requests` on its own, so `mutex_` guards both the recorded requests and the reply function.
 * `Outcome` supplies the two callbacks a client call takes and counts what reaches them.
 */
#pragma once
#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// A stand-in for the issue tracker on 127.0.0.1 (a free port) for the length of a test. It
// answers every GET and PUT with the reply the test set and remembers what it was asked.
class FakeTracker {
public:
    struct Seen {
        std::string method, target, path, body, contentType;
        httplib::Params params;
        httplib::Headers headers;
    };
    struct Reply {
        int status = 200;
        std::string body;
    };

    FakeTracker() {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            seen_.push_back({req.method, req.target, req.path, req.body, req.get_header_value("Content-Type"), req.params,
                             req.headers});
            // With no reply set, the answer is 200 with an empty body. The reply function runs
            // while `mutex_` is held, so it must not call `Answer` or `Requests`: the mutex is not
            // recursive.
            Reply reply = reply_ ? reply_(seen_.back()) : Reply{};
            res.status = reply.status;
            if (!reply.body.empty()) res.set_content(reply.body, "application/json");
        };
        server_.Get(".*", handler);
        server_.Put(".*", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
        // The port is bound before the thread starts, so `port_` is final by then and `Host` can
        // read it without the lock.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeTracker() {
        // `stop` makes `listen_after_bind` return; without it the join would wait forever.
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    FakeTracker(const FakeTracker&) = delete;
    FakeTracker& operator=(const FakeTracker&) = delete;

    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

    void Answer(std::function<Reply(const Seen&)> reply) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(reply);
    }
    void Answer(int status, std::string body) {
        Answer([status, body](const Seen&) { return Reply{status, body}; });
    }
    std::vector<Seen> Requests() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Seen> seen_;
    std::function<Reply(const Seen&)> reply_;
};

// What one call of the client delivered to its two callbacks.
template <class T>
struct Outcome {
    int succeeded = 0;
    std::vector<std::string> errors;
    std::optional<T> value;

    std::function<void(const T&)> OnSuccess() {
        // Both callbacks capture `this`, so the Outcome has to stay in place until the call has
        // finished.
        return [this](const T& v) {
            ++succeeded;
            value = v;
        };
    }
    std::function<void(const std::string&)> OnError() {
        return [this](const std::string& e) { errors.push_back(e); };
    }
    std::string FirstError() const { return errors.empty() ? "" : errors[0]; }
};
