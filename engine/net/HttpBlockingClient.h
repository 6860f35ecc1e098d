#pragma once
#include "tarn/engine/net/HttpMessage.h"

namespace Engine {

// HTTP that blocks the calling thread until the exchange ends (tools, and callers that must wait
// for an answer). Same rules as HttpClient: TLS verified, no redirects, body as received.
class HttpBlockingClient {
public:
    static HttpResponse Send(HttpRequest request);
};

}  // namespace Engine
