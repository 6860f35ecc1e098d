#pragma once
#include <functional>
#include <memory>
#include <string>

#include "tarn/framework/network/ResponseDecoders.h"

namespace QV::Network {

// Combinators and steps of response decoding (the name is spelled this way on purpose: callers
// know it by it).
class ResponseDecorder {
public:
    static ResponseDecoderPtr Create(AnonymousResponseDecoder::DecoderFn decoder,
                                     AnonymousResponseDecoder::TextFn toString = {});
    static ResponseDecoderPtr ComposeRight(ResponseDecoderPtr src, ComposeRightResponseDecoder::Convertor convertor);
    static ResponseDecoderPtr ComposeRightBody(ResponseDecoderPtr src, BytesConverter convertor);
    static ResponseDecoderPtr AddCheckingHashSHA256(ResponseDecoderPtr src, std::string sharedKey);
    static ResponseDecoderPtr Do(ResponseDecoderPtr src, std::function<void(const HttpDataPtr&)> action);

    // Passes the data on when its "QVFHASH" header is the lower-case hex HMAC-SHA256 of the body
    // keyed with the whole shared key (compared in constant time); otherwise
    // NetworkException(InvalidResponseHash).
    static HttpDataPtr CheckHashSHA256(HttpDataPtr src, const std::string& sharedKey);
    // gunzip; invalid data is NetworkException(FailedDecompress).
    static Bytes DecompressedByGZip(const Bytes& buffer);
    // Base64 text of IV (16 bytes) and AES-256-CBC cipher text -> the plain text followed by as
    // many zero bytes as padding was removed. Any failure is NetworkException(FailedDecrypt).
    static Bytes Decrypt(const Bytes& before, const std::string& sharedKey);

    // The network manager's pipeline over a session state: check the hash, gunzip, decrypt, JSON.
    static ResponseDecoderPtr Standard(std::shared_ptr<NetworkActivity> activity);

    static constexpr const char* HashKey = "QVFHASH";
};

}  // namespace QV::Network
