#include "tarn/tools/tarn-devserver/Listen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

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

}  // namespace Tarn::DevServer
