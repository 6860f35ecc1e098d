#pragma once
#include <httplib.h>

namespace Tarn::DevServer {

// Binds `server` to 127.0.0.1:port (0: any free port) and returns the port. The socket is the
// port's only listener: the HTTP library's default would let a second server bind the same port
// and take a share of the requests. std::runtime_error names the port and why it cannot be had.
int BindLoopbackExclusively(httplib::Server& server, int port);

}  // namespace Tarn::DevServer
