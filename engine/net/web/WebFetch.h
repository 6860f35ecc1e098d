#pragma once
#include <cstdint>

#include "tarn/engine/net/HttpMessage.h"

// The browser's fetch() as a polled transfer: started from C++, moved on by the browser, and read
// back when C++ polls, so every callback of the clients above still runs inside their Poll().
namespace Engine::detail::WebFetch {

// Starts the exchange (redirects are not followed, the body comes back as sent).
int Start(const HttpRequest& request);
// False while it runs; true once ended, with `out` filled (the transfer is then forgotten).
bool Finished(int id, HttpResponse& out);
// Bytes received so far and the announced length (-1: unknown).
void Progress(int id, std::uint64_t& received, std::int64_t& expected);
void Abort(int id);

}  // namespace Engine::detail::WebFetch
