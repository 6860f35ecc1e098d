#pragma once
#include <httplib.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

// An HTTP server on 127.0.0.1 (a free port) for the length of a test.
class LoopbackServer {
public:
    explicit LoopbackServer(std::function<void(httplib::Server&)> routes) {
        routes(server_);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
        // The socket listens from bind on; connections wait in its queue until the loop runs.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the loop runs would be lost.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    httplib::Server& server() { return server_; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Repeats `step` until `done` holds; gives up (false) after a generous real-time bound so that a
// broken exchange fails the test instead of hanging it.
inline bool Until(const std::function<bool()>& done, const std::function<void()>& step, double limitSeconds = 20.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
