#pragma once
#include <httplib.h>

#include <memory>

#include "tarn/tools/tarn-devserver/ConnectionLimits.h"

namespace Tarn::DevServer {

// Binds `server` to 127.0.0.1:port (0: any free port) and returns the port. The socket is the
// port's only listener: the HTTP library's default would let a second server bind the same port
// and take a share of the requests. std::runtime_error names the port and why it cannot be had.
int BindLoopbackExclusively(httplib::Server& server, int port);

// The public side of a development server: listens on 127.0.0.1:port (exclusively, as above),
// reads each request whole within the limits, and hands it to `server` (bound to a loopback port
// of its own that answers only what came through here) over a fresh connection, relaying the
// answer back. One request per connection.
class GuardedListener {
public:
    GuardedListener(httplib::Server& server, int port, ConnectionLimits limits);
    ~GuardedListener();
    GuardedListener(const GuardedListener&) = delete;
    GuardedListener& operator=(const GuardedListener&) = delete;

    int Port() const;
    // Accepts on a thread of its own.
    void Start();
    // Closes the port and every open connection, and waits for their threads.
    void Stop();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace Tarn::DevServer
