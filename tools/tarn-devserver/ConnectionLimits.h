#pragma once
#include <chrono>
#include <cstddef>

namespace Tarn::DevServer {

// What one connection may take of a server before it is answered and closed. The HTTP library
// times out each read on its own, so a client sending a byte now and then would hold a thread
// for ever; these limits hold for the whole request.
struct ConnectionLimits {
    std::chrono::milliseconds headerTime{10000};  // request line and headers, in all (408)
    std::chrono::milliseconds bodyTime{30000};    // the whole body (408)
    std::size_t maxTargetBytes = 8 * 1024;        // the request line (414)
    std::size_t maxHeaderBytes = 16 * 1024;       // request line and headers (431)
    std::size_t maxBodyBytes = 1 << 20;           // announced by Content-Length (413)
    int maxConnections = 64;                       // open at once; past it 503 at once
};

}  // namespace Tarn::DevServer
