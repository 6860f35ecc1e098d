#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "tarn/engine/codec/Bytes.h"
#include "tarn/engine/net/HttpHeaders.h"

namespace Engine {

// How much of a response body has arrived.
struct HttpProgress {
    std::uint64_t received = 0;
    std::int64_t expected = -1;  // from Content-Length; -1 while unknown
};

struct HttpRequest {
    std::string method = "POST";  // "POST", "GET", or any other token (sent as given)
    std::string url;              // http:// or https:// only
    Bytes body;
    HttpHeaders headers;
    // The whole exchange, connecting included; 0 or less: no limit. Real time, since a stalled
    // network does not wait for the game's clock.
    double timeoutSeconds = 0;
    // The largest body the answer may have; receiving stops there and the exchange fails with
    // `tooLarge`. Every answer has a limit, since a hostile or broken server can stream for ever.
    static constexpr std::uint64_t DefaultMaxBodyBytes = std::uint64_t{64} << 20;
    std::uint64_t maxBodyBytes = DefaultMaxBodyBytes;
    // Runs, where the polling runs, each time more of the body has arrived (the last time before
    // the answer is delivered). Not called by the blocking client.
    std::function<void(const HttpProgress&)> onProgress;
    // The browser may answer from its HTTP cache and keep the answer there: for files whose names
    // carry their content's hash. Otherwise every exchange reaches the server. The desktop's
    // transport keeps no cache either way.
    bool cacheable = false;
};

struct HttpResponse {
    // A status line and headers arrived (any status, errors included).
    bool received = false;
    // The exchange was abandoned when the request's time limit ran out.
    bool timedOut = false;
    // The exchange was abandoned because the body announced or sent passed the request's
    // maxBodyBytes (or could not be held in memory); nothing of it is kept.
    bool tooLarge = false;
    long status = 0;
    // Exactly the bytes the server sent: nothing is decompressed on the way.
    Bytes body;
    HttpHeaders headers;
    // What went wrong, or empty: the transport failure ("Couldn't connect to server: ..."), or for
    // a received status of 400 or more its status text ("HTTP 500 Internal Server Error").
    std::string error;
};

}  // namespace Engine
