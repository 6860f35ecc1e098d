/*
 * Builds response decoders by wrapping one in another and supplies the steps that undo the
 * request's wire form. A composing wrapper converts the data before its inner decoder sees it, so
 * the wrapper added last runs first. The standard steps depend on their order: the hash covers the
 * body as received, gunzip yields Base64 text, and decryption needs that text. Codec failures
 * leave as a NetworkException for the step that failed.
 */
#include "tarn/framework/network/ResponseDecorder.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string_view>

#include "tarn/engine/codec/Base64.h"
#include "tarn/engine/codec/Cipher.h"
#include "tarn/engine/codec/Gzip.h"
#include "tarn/framework/core/Encrypter.h"
#include "tarn/framework/network/NetworkException.h"
#include "tarn/framework/network/NetworkLog.h"
#include "tarn/framework/network/SharedKey.h"

namespace QV::Network {

ResponseDecoderPtr ResponseDecorder::Create(AnonymousResponseDecoder::DecoderFn decoder,
                                            AnonymousResponseDecoder::TextFn toString) {
    return std::make_shared<AnonymousResponseDecoder>(std::move(decoder), std::move(toString));
}

// The arguments swap places: the source comes first for callers, the convertor first in the
// constructor, which rejects either one missing.
ResponseDecoderPtr ResponseDecorder::ComposeRight(ResponseDecoderPtr src, ComposeRightResponseDecoder::Convertor convertor) {
    return std::make_shared<ComposeRightResponseDecoder>(std::move(convertor), std::move(src));
}

ResponseDecoderPtr ResponseDecorder::ComposeRightBody(ResponseDecoderPtr src, BytesConverter convertor) {
    return std::make_shared<ComposeRightBodyResponseDecoder>(std::move(convertor), std::move(src));
}

// This key is fixed when the decoder is built, whereas Standard takes the session's key at each
// decoding.
ResponseDecoderPtr ResponseDecorder::AddCheckingHashSHA256(ResponseDecoderPtr src, std::string sharedKey) {
    return ComposeRight(std::move(src), [sharedKey = std::move(sharedKey)](HttpDataPtr data) {
        return CheckHashSHA256(std::move(data), sharedKey);
    });
}

ResponseDecoderPtr ResponseDecorder::Do(ResponseDecoderPtr src, std::function<void(const HttpDataPtr&)> action) {
    // Checked here because the wrapping lambda is never empty, so the constructor's convertor
    // check would let a missing action through.
    if (!action) throw std::invalid_argument("action");
    return ComposeRight(std::move(src), [action = std::move(action)](HttpDataPtr data) {
        action(data);
        return data;
    });
}

HttpDataPtr ResponseDecorder::CheckHashSHA256(HttpDataPtr src, const std::string& sharedKey) {
    if (!src) throw std::invalid_argument("src");
    HttpHeaderMap headers = src->GetHeaders();
    // A missing header map and a missing hash header end alike, in InvalidResponseHash.
    const std::string* received = headers ? headers->Find(HashKey) : nullptr;
    if (!received) throw NetworkException(ClientErrorType::InvalidResponseHash);
    std::string computed;
    try {
        computed = Engine::Cipher::HmacSha256Hex(Engine::AsBytes(sharedKey), *src->GetSharedBody());
    } catch (const std::exception&) {
        throw NetworkException(ClientErrorType::InvalidResponseHash);
    }
    // Exactly the text comparison (an upper-case digest fails too), but in time that does not
    // tell how much of a forged digest was right.
    if (Engine::Cipher::ConstantTimeEquals(*received, computed)) return src;
    if (NetworkLog::IsDebugMode())
        NetworkLog::BasicLogError("Conflicted Hash: [Server] != [Client]\n" + *received + "!=" + computed);
    throw NetworkException(ClientErrorType::InvalidResponseHash);
}

Bytes ResponseDecorder::DecompressedByGZip(const Bytes& buffer) {
    try {
        return Engine::Gzip::Decompress(buffer);
    } catch (const std::exception&) {
        throw NetworkException(ClientErrorType::FailedDecompress);
    }
}

Bytes ResponseDecorder::Decrypt(const Bytes& before, const std::string& sharedKey) {
    try {
        constexpr std::size_t kIv = 16;
        const std::string_view text(reinterpret_cast<const char*>(before.data()), before.size());
        auto key = CipherKeyOf(sharedKey);
        auto size = Engine::Base64::DecodedSize(text);
        // The size test also guards the subtraction below: it is unsigned, and 10 - 16 would wrap
        // to a huge length.
        if (!key || !size || *size < kIv) throw NetworkException(ClientErrorType::FailedDecrypt);
        // The cipher text is decoded straight into the result and decrypted there. The IV ends
        // inside the sixth Base64 group, so the first 24 characters (18 bytes: the IV and two
        // bytes of cipher text) are decoded apart.
        Bytes plain(*size - kIv);
        // For 48 bytes in 64 characters, plain is 32 long: the first 24 characters give the IV and
        // plain[0..1], and the other 40 give 30 bytes from plain[2] on.
        constexpr std::size_t kHeadText = 24, kHead = 18;
        std::uint8_t head[kHead];
        bool ok;
        if (text.size() > kHeadText) {
            ok = Engine::Base64::DecodeTo(text.substr(0, kHeadText), head) &&
                 Engine::Base64::DecodeTo(text.substr(kHeadText), std::span(plain).subspan(kHead - kIv));
            if (ok) std::copy(head + kIv, head + kHead, plain.begin());
        } else {
            // Up to 24 characters decode to at most 18 bytes, so head has room; 17 bytes would
            // leave one for plain.
            ok = Engine::Base64::DecodeTo(text, std::span(head, *size));
            if (ok) std::copy(head + kIv, head + *size, plain.begin());
        }
        if (!ok) throw NetworkException(ClientErrorType::FailedDecrypt);
        // Decrypts in place; the buffer keeps its cipher-text length, and JsonDecoder drops the
        // zeros left where padding was.
        Encrypter::DecryptByAESTo(plain, *key, Engine::ByteSpan(head, kIv), plain.data());
        return plain;
    } catch (const NetworkException&) {
        throw;
    } catch (const std::exception&) {
        throw NetworkException(ClientErrorType::FailedDecrypt);
    }
}

// The lambda is given the key anew for each response, so a key the session has changed applies
// from the next decoding. A step that fails throws, and the later ones do not run.
ResponseDecoderPtr ResponseDecorder::Standard(std::shared_ptr<NetworkActivity> activity) {
    return std::make_shared<ResponseDecoderWithActivity>(
        std::move(activity), std::make_shared<JsonDecoder>(), [](const std::string& sharedKey, HttpDataPtr data) {
            HttpDataPtr checked = CheckHashSHA256(std::move(data), sharedKey);
            HttpDataPtr inflated = HttpData::Select(std::move(checked), &DecompressedByGZip);
            return HttpData::Select(std::move(inflated),
                                    [sharedKey](const Bytes& body) { return Decrypt(body, sharedKey); });
        });
}

}  // namespace QV::Network
