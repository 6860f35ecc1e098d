/*
 * Builds HTTP bodies and headers as layers of functions. The combinators check their arguments at
 * once and wrap the data they are given; conversions and header changes run later, when the outer
 * layer is asked, and reach inward through captured pointers. AddHash and AddContentLength also
 * read the body during the call and store the result as a fixed header value. Share keeps the
 * first answer, so it belongs beneath steps that read the body more than once.
 */
#include "tarn/framework/network/HttpData.h"

#include <optional>
#include <stdexcept>

#include "tarn/engine/codec/Cipher.h"
#include "tarn/framework/network/NetworkException.h"
#include "tarn/framework/network/SimpleHttpData.h"

namespace QV::Network {

SimpleHttpData::SimpleHttpData(Bytes body, HttpHeaderMap header, std::optional<std::string> json)
    : body_(std::make_shared<const Bytes>(std::move(body))), header_(std::move(header)), json_(std::move(json)) {
    if (!header_) throw std::invalid_argument("header");
}

AnonymousHttpData::AnonymousHttpData(BodyFn getBody, HeadersFn getHeaders, TextFn toJson)
    : getBody_(std::move(getBody)), getHeaders_(std::move(getHeaders)), toJson_(std::move(toJson)) {
    if (!getBody_) throw std::invalid_argument("getBody");
    if (!getHeaders_) throw std::invalid_argument("getHeaders");
}

AnonymousHttpData::AnonymousHttpData(SharedBodyFn getBody, HeadersFn getHeaders, TextFn toJson)
    : getSharedBody_(std::move(getBody)), getHeaders_(std::move(getHeaders)), toJson_(std::move(toJson)) {
    if (!getSharedBody_) throw std::invalid_argument("getBody");
    if (!getHeaders_) throw std::invalid_argument("getHeaders");
}

namespace {
void Require(const HttpDataPtr& data, const char* name) {
    if (!data) throw std::invalid_argument(name);
}
AnonymousHttpData::TextFn TextOf(const HttpDataPtr& data) {
    return [data] { return data->ToString(); };
}
// Adds to the map the wrapped data returned, not to a copy, so over Share the field lands in the
// cached map and a second call finds the key already there.
HttpHeaderMap AddTo(const HttpDataPtr& data, const std::string& key, const std::string& value) {
    HttpHeaderMap headers = data->GetHeaders();
    if (!headers) throw std::invalid_argument("header");
    headers->Add(key, value);
    return headers;
}
}  // namespace

HttpDataPtr HttpData::Create(AnonymousHttpData::BodyFn getData, AnonymousHttpData::HeadersFn getHeaders,
                             AnonymousHttpData::TextFn toString) {
    return std::make_shared<AnonymousHttpData>(std::move(getData), std::move(getHeaders), std::move(toString));
}

namespace {
// The combinators pass the wrapped body on by pointer; only a converter makes new bytes.
HttpDataPtr Wrap(AnonymousHttpData::SharedBodyFn body, AnonymousHttpData::HeadersFn headers, const HttpDataPtr& inner) {
    return std::make_shared<AnonymousHttpData>(std::move(body), std::move(headers), TextOf(inner));
}
AnonymousHttpData::SharedBodyFn Converted(const HttpDataPtr& reqData, const BytesConverter& converter) {
    // The converter runs on every body request: without Share, two reads convert twice.
    return [reqData, converter] { return std::make_shared<const Bytes>(converter(*reqData->GetSharedBody())); };
}
}  // namespace

HttpDataPtr HttpData::AddHeader(HttpDataPtr reqData, std::string key, std::string value) {
    Require(reqData, "reqData");
    if (key.empty()) throw std::invalid_argument("key");
    // Adding waits until the headers are asked for, so a duplicate key or a missing map fails
    // then, not here.
    return Wrap([reqData] { return reqData->GetSharedBody(); },
                [reqData, key, value] { return AddTo(reqData, key, value); }, reqData);
}

HttpDataPtr HttpData::Select(HttpDataPtr reqData, BytesConverter converter) {
    Require(reqData, "reqData");
    if (!converter) throw std::invalid_argument("converter");
    return Wrap(Converted(reqData, converter), [reqData] { return reqData->GetHeaders(); }, reqData);
}

HttpDataPtr HttpData::SelectAndAddHeader(HttpDataPtr reqData, BytesConverter converter, std::string key,
                                         std::string value) {
    Require(reqData, "reqData");
    if (!converter) throw std::invalid_argument("converter");
    if (key.empty()) throw std::invalid_argument("key");
    return Wrap(Converted(reqData, converter), [reqData, key, value] { return AddTo(reqData, key, value); }, reqData);
}

HttpDataPtr HttpData::Share(HttpDataPtr reqData) {
    Require(reqData, "reqData");
    struct Cache {
        SharedBytes body;
        // The optional tells a map not asked for yet from one that came back null, which is cached
        // too.
        std::optional<HttpHeaderMap> headers;
    };
    auto cache = std::make_shared<Cache>();
    return Wrap(
        [reqData, cache] {
            if (!cache->body) cache->body = reqData->GetSharedBody();
            return cache->body;
        },
        [reqData, cache] {
            if (!cache->headers) cache->headers = reqData->GetHeaders();
            return *cache->headers;
        },
        reqData);
}

// The digest covers the body as read now. If a converter below gives different bytes on each run,
// Share must sit between, or the hash and the body read later would disagree.
HttpDataPtr HttpData::AddHash(HttpDataPtr req, const std::string& sharedKey) {
    Require(req, "req");
    // Failures of the wrapped steps keep their own type; only the digest's are CreateHash.
    SharedBytes body = req->GetSharedBody();
    std::string digest;
    try {
        digest = Engine::Cipher::HmacSha256Hex(Engine::AsBytes(sharedKey), *body);
    } catch (const std::exception&) {
        throw NetworkException(ClientErrorType::CreateHash);
    }
    return AddHeader(std::move(req), "hash", std::move(digest));
}

HttpDataPtr HttpData::AddContentLength(HttpDataPtr reqData) {
    Require(reqData, "reqData");
    // Read before the next line moves reqData away. A 300-byte body gives "300"; a converter
    // layered on afterwards does not update it.
    std::string length = std::to_string(reqData->GetSharedBody()->size());
    return AddHeader(std::move(reqData), "Content-Length", std::move(length));
}

HttpDataPtr HttpData::FromWWW(const Engine::HttpResponse& www) {
    // Body and headers are copied out of www, so the result can outlive the response.
    SharedBytes body = std::make_shared<const Bytes>(www.body);
    auto headers = std::make_shared<const Engine::HttpHeaders>(www.headers);
    bool received = www.received;
    return std::make_shared<AnonymousHttpData>(
        AnonymousHttpData::SharedBodyFn([body] { return body; }), [headers, received]() -> HttpHeaderMap {
            if (!received) return nullptr;
            // A new map for each call keeps added fields out of the stored copy, so AddHeader over
            // this data can be asked repeatedly.
            return std::make_shared<Engine::HttpHeaders>(*headers);
        });
}

}  // namespace QV::Network
