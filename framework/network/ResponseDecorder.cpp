#include "framework/network/ResponseDecorder.h"

#include <stdexcept>

#include "engine/codec/Base64.h"
#include "engine/codec/Cipher.h"
#include "engine/codec/Gzip.h"
#include "framework/core/Encrypter.h"
#include "framework/network/NetworkException.h"
#include "framework/network/NetworkLog.h"
#include "framework/network/SharedKey.h"

namespace QV::Network {

ResponseDecoderPtr ResponseDecorder::Create(AnonymousResponseDecoder::DecoderFn decoder,
                                            AnonymousResponseDecoder::TextFn toString) {
    return std::make_shared<AnonymousResponseDecoder>(std::move(decoder), std::move(toString));
}

ResponseDecoderPtr ResponseDecorder::ComposeRight(ResponseDecoderPtr src, ComposeRightResponseDecoder::Convertor convertor) {
    return std::make_shared<ComposeRightResponseDecoder>(std::move(convertor), std::move(src));
}

ResponseDecoderPtr ResponseDecorder::ComposeRightBody(ResponseDecoderPtr src, BytesConverter convertor) {
    return std::make_shared<ComposeRightBodyResponseDecoder>(std::move(convertor), std::move(src));
}

ResponseDecoderPtr ResponseDecorder::AddCheckingHashSHA256(ResponseDecoderPtr src, std::string sharedKey) {
    return ComposeRight(std::move(src), [sharedKey = std::move(sharedKey)](HttpDataPtr data) {
        return CheckHashSHA256(std::move(data), sharedKey);
    });
}

ResponseDecoderPtr ResponseDecorder::Do(ResponseDecoderPtr src, std::function<void(const HttpDataPtr&)> action) {
    if (!action) throw std::invalid_argument("action");
    return ComposeRight(std::move(src), [action = std::move(action)](HttpDataPtr data) {
        action(data);
        return data;
    });
}

HttpDataPtr ResponseDecorder::CheckHashSHA256(HttpDataPtr src, const std::string& sharedKey) {
    if (!src) throw std::invalid_argument("src");
    HttpHeaderMap headers = src->GetHeaders();
    const std::string* received = headers ? headers->Find(HashKey) : nullptr;
    if (!received) throw NetworkException(ClientErrorType::InvalidResponseHash);
    std::string computed;
    try {
        computed = Engine::Cipher::HmacSha256Hex(Engine::AsBytes(sharedKey), src->GetBody());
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
        auto raw = Engine::Base64::Decode(Engine::ToText(before));
        constexpr std::size_t kIv = 16;
        auto key = CipherKeyOf(sharedKey);
        if (!raw || raw->size() < kIv || !key) throw NetworkException(ClientErrorType::FailedDecrypt);
        Engine::ByteSpan all(*raw);
        return Encrypter::DecryptByAES(all.subspan(kIv), *key, all.first(kIv));
    } catch (const NetworkException&) {
        throw;
    } catch (const std::exception&) {
        throw NetworkException(ClientErrorType::FailedDecrypt);
    }
}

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
