#include "tarn/tools/tarn-devserver/Listen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace Tarn::DevServer {

namespace {

constexpr const char* kHost = "127.0.0.1";

// Why 127.0.0.1:port cannot be bound, found by trying it the same way once more.
std::string WhyNotBound(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return std::strerror(errno);
    int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, kHost, &address.sin_addr);
    std::string why = "the port could not be bound";
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        why = errno == EADDRINUSE ? "the port is in use (is another server running?)" : std::strerror(errno);
    }
    ::close(s);
    return why;
}

int ListeningSocket(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, kHost, &address.sin_addr);
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 128) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

int LocalPort(int s) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
    return ntohs(address.sin_port);
}

bool SendAll(int s, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::send(s, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void Answer(int s, int status, const char* reason, const std::string& text) {
    std::string body = text + "\n";
    SendAll(s, "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

// Reads into `buffer` until `done` says so, the peer closes, or the deadline passes.
enum class ReadEnd { Done, Closed, TimedOut, Full };
template <class Done>
ReadEnd ReadUntil(int s, std::string& buffer, std::chrono::steady_clock::time_point deadline, std::size_t limit, Done done) {
    char chunk[4096];
    while (!done()) {
        if (buffer.size() >= limit) return ReadEnd::Full;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return ReadEnd::TimedOut;
        pollfd p{s, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return ReadEnd::Closed;
        if (r == 0) continue;
        ssize_t n = ::recv(s, chunk, std::min(sizeof chunk, limit - buffer.size()), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return ReadEnd::Closed;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    return ReadEnd::Done;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
    return v;
}

}  // namespace

int BindLoopbackExclusively(httplib::Server& server, int port) {
    // SO_REUSEADDR alone still lets a restarted server take its port back at once after a stop.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    int bound = port == 0 ? server.bind_to_any_port(kHost) : (server.bind_to_port(kHost, port) ? port : -1);
    if (bound <= 0)
        throw std::runtime_error(std::string("cannot listen on ") + kHost + ":" + std::to_string(port) + ": " +
                                 WhyNotBound(port));
    return bound;
}

struct GuardedListener::Impl {
    httplib::Server& server;
    ConnectionLimits limits;
    int listener = -1;
    int port = 0;
    int innerPort = 0;
    std::thread acceptor;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable ended;
    std::set<int> open;          // sockets of live connections, both sides: shut down by Stop
    std::set<int> forwardPorts;  // local ports of the connections to the server
    int connections = 0;

    Impl(httplib::Server& s, ConnectionLimits l) : server(s), limits(l) {}

    void Track(int s, bool add) {
        std::lock_guard lock(mutex);
        if (add) open.insert(s);
        else open.erase(s);
    }

    void Serve(int client) {
        Track(client, true);
        if (!stopping) Handle(client);
        Track(client, false);
        ::close(client);
        std::lock_guard lock(mutex);
        --connections;
        ended.notify_all();
    }

    void Handle(int client) {
        const auto start = std::chrono::steady_clock::now();
        std::string in;
        std::size_t headEnd = std::string::npos, separator = 0;
        auto headDone = [&] {
            // The request line alone may not outgrow its own limit while its end is awaited.
            headEnd = in.find("\r\n\r\n");
            separator = 4;
            if (headEnd == std::string::npos) {
                headEnd = in.find("\n\n");
                separator = 2;
            }
            if (headEnd != std::string::npos) return true;
            return in.find('\n') == std::string::npos && in.size() > limits.maxTargetBytes;
        };
        ReadEnd end = ReadUntil(client, in, start + limits.headerTime, limits.maxHeaderBytes + 4, headDone);
        const std::size_t lineEnd = in.find('\n');
        if ((lineEnd == std::string::npos ? in.size() : lineEnd) > limits.maxTargetBytes) {
            Answer(client, 414, "URI Too Long", "the request line is longer than " + std::to_string(limits.maxTargetBytes) + " bytes");
            return;
        }
        if (end == ReadEnd::Full || (end == ReadEnd::Done && headEnd > limits.maxHeaderBytes)) {
            Answer(client, 431, "Request Header Fields Too Large",
                   "the request's headers are longer than " + std::to_string(limits.maxHeaderBytes) + " bytes");
            return;
        }
        if (end == ReadEnd::TimedOut) {
            Answer(client, 408, "Request Timeout", "the request's headers did not arrive in time");
            return;
        }
        if (end != ReadEnd::Done) return;

        // The head, with the connection closed after the answer; Content-Length checked.
        std::string_view head(in.data(), headEnd);
        std::string forwarded;
        std::optional<std::uint64_t> length;
        bool first = true;
        while (!head.empty()) {
            std::size_t nl = head.find('\n');
            std::string_view line = head.substr(0, nl);
            head.remove_prefix(nl == std::string_view::npos ? head.size() : nl + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (first) {
                forwarded.append(line).append("\r\n");
                first = false;
                continue;
            }
            std::size_t colon = line.find(':');
            std::string_view name = colon == std::string_view::npos ? line : Trim(line.substr(0, colon));
            std::string_view value = colon == std::string_view::npos ? std::string_view{} : Trim(line.substr(colon + 1));
            if (EqualsNoCase(name, "Connection")) continue;
            if (EqualsNoCase(name, "Transfer-Encoding")) {
                Answer(client, 501, "Not Implemented", "transfer encodings are not accepted: send Content-Length");
                return;
            }
            if (EqualsNoCase(name, "Content-Length")) {
                std::uint64_t v = 0;
                bool digits = !value.empty() && value.size() <= 19 &&
                              std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
                for (char c : value) v = v * 10 + static_cast<std::uint64_t>(c - '0');
                if (!digits || (length && *length != v)) {
                    Answer(client, 400, "Bad Request", "Content-Length must be one whole number of bytes");
                    return;
                }
                length = v;
            }
            forwarded.append(line).append("\r\n");
        }
        forwarded.append("Connection: close\r\n\r\n");
        const std::uint64_t bodyBytes = length.value_or(0);
        if (bodyBytes > limits.maxBodyBytes) {
            Answer(client, 413, "Payload Too Large", "the body is larger than " + std::to_string(limits.maxBodyBytes) + " bytes");
            return;
        }
        std::string body = in.substr(headEnd + separator);
        const auto want = static_cast<std::size_t>(bodyBytes);
        end = ReadUntil(client, body, std::chrono::steady_clock::now() + limits.bodyTime, want, [&] { return body.size() >= want; });
        if (end == ReadEnd::TimedOut) {
            Answer(client, 408, "Request Timeout", "the request's body did not arrive in time");
            return;
        }
        if (end == ReadEnd::Closed) return;
        body.resize(want);  // anything after the body is not served: one request per connection
        Forward(client, forwarded + body);
    }

    void Forward(int client, const std::string& request) {
        int inner = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (inner < 0) return;
        Track(inner, true);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(innerPort));
        ::inet_pton(AF_INET, kHost, &address.sin_addr);
        // Bound first, so that the server knows this connection by its port before it arrives.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, kHost, &local.sin_addr);
        int localPort = -1;
        if (::bind(inner, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) localPort = LocalPort(inner);
        {
            std::lock_guard lock(mutex);
            forwardPorts.insert(localPort);
        }
        if (localPort > 0 && ::connect(inner, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            SendAll(inner, request)) {
            char chunk[16384];
            for (;;) {
                pollfd p[2] = {{inner, POLLIN, 0}, {client, POLLIN, 0}};
                int r = ::poll(p, 2, 1000);
                if (r < 0 && errno == EINTR) continue;
                if (r < 0 || stopping) break;
                if (p[1].revents & (POLLHUP | POLLERR)) break;
                if (p[1].revents & POLLIN) {
                    // Nothing more is read from the client; a closed client ends the relay.
                    char probe;
                    if (::recv(client, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0) break;
                }
                if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
                    if (p[1].revents & POLLIN) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                ssize_t n = ::recv(inner, chunk, sizeof chunk, 0);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0 || !SendAll(client, std::string_view(chunk, static_cast<std::size_t>(n)))) break;
            }
        }
        {
            std::lock_guard lock(mutex);
            forwardPorts.erase(localPort);
        }
        Track(inner, false);
        ::close(inner);
    }

    bool CameThroughHere(int remotePort) {
        std::lock_guard lock(mutex);
        return forwardPorts.count(remotePort) > 0;
    }

    void AcceptLoop(const std::shared_ptr<Impl>& self) {
        while (!stopping) {
            pollfd p{listener, POLLIN, 0};
            int r = ::poll(&p, 1, 200);
            if (r <= 0) continue;
            int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            {
                std::lock_guard lock(mutex);
                if (connections >= limits.maxConnections) {
                    Answer(client, 503, "Service Unavailable",
                           "too many connections (" + std::to_string(limits.maxConnections) + " are open); try again");
                    ::close(client);
                    continue;
                }
                ++connections;
            }
            std::thread([self, client] { self->Serve(client); }).detach();
        }
    }
};

GuardedListener::GuardedListener(httplib::Server& server, int port, ConnectionLimits limits)
    : impl_(std::make_shared<Impl>(server, limits)) {
    impl_->innerPort = BindLoopbackExclusively(server, 0);
    std::weak_ptr<Impl> weak = impl_;
    // The server's own port answers only connections this listener opened.
    server.set_pre_routing_handler([weak](const httplib::Request& req, httplib::Response& res) {
        auto self = weak.lock();
        if (self && self->CameThroughHere(req.remote_port)) return httplib::Server::HandlerResponse::Unhandled;
        res.status = 403;
        res.set_content("connect through the server's port\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    impl_->listener = ListeningSocket(port);
    if (impl_->listener < 0)
        throw std::runtime_error(std::string("cannot listen on ") + kHost + ":" + std::to_string(port) + ": " + WhyNotBound(port));
    impl_->port = LocalPort(impl_->listener);
}

GuardedListener::~GuardedListener() { Stop(); }

int GuardedListener::Port() const { return impl_->port; }

void GuardedListener::Start() {
    if (impl_->acceptor.joinable()) return;
    if (impl_->listener < 0) {
        impl_->listener = ListeningSocket(impl_->port);
        if (impl_->listener < 0)
            throw std::runtime_error(std::string("cannot listen on ") + kHost + ":" + std::to_string(impl_->port) + ": " +
                                     WhyNotBound(impl_->port));
    }
    impl_->stopping = false;
    impl_->acceptor = std::thread([self = impl_] { self->AcceptLoop(self); });
}

void GuardedListener::Stop() {
    Impl& s = *impl_;
    s.stopping = true;
    if (s.acceptor.joinable()) s.acceptor.join();
    std::unique_lock lock(s.mutex);
    for (int fd : s.open) ::shutdown(fd, SHUT_RDWR);
    s.ended.wait(lock, [&] { return s.connections == 0; });
    lock.unlock();
    if (s.listener >= 0) {
        ::close(s.listener);
        s.listener = -1;
    }
}

}  // namespace Tarn::DevServer
