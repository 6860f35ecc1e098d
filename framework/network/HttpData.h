#pragma once
#include <functional>
#include <string>

#include "tarn/engine/net/HttpMessage.h"
#include "tarn/framework/network/AnonymousHttpData.h"

namespace QV::Network {

using BytesConverter = std::function<Bytes(const Bytes&)>;

// Combinators over HTTP data. Each returns new data that passes the wrapped data's text form on.
class HttpData {
public:
    static HttpDataPtr Create(AnonymousHttpData::BodyFn getData, AnonymousHttpData::HeadersFn getHeaders,
                              AnonymousHttpData::TextFn toString = {});
    // Adds the field to the map the wrapped data returns; a name already there is an error.
    static HttpDataPtr AddHeader(HttpDataPtr reqData, std::string key, std::string value);
    static HttpDataPtr Select(HttpDataPtr reqData, BytesConverter converter);
    static HttpDataPtr SelectAndAddHeader(HttpDataPtr reqData, BytesConverter converter, std::string key,
                                          std::string value);
    // Body and headers are taken once, on first request, and cached.
    static HttpDataPtr Share(HttpDataPtr reqData);
    // "hash" = HMAC-SHA256 of the body (taken now) keyed with the whole shared key, lower-case hex.
    // A failure raises NetworkException(CreateHash).
    static HttpDataPtr AddHash(HttpDataPtr req, const std::string& sharedKey);
    // "Content-Length" with the body's length, taken now.
    static HttpDataPtr AddContentLength(HttpDataPtr reqData);
    // The bytes and header map of a response (no header map when nothing was received).
    static HttpDataPtr FromWWW(const Engine::HttpResponse& www);
};

}  // namespace QV::Network
