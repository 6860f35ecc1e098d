/*
 * Holds the two body steps of the request pipeline, sealing and gzip, as byte conversions that the
 * header's combinators wrap around an encoder. The standard pipeline seals first and compresses
 * the Base64 text after. Standard exceptions from the codecs leave as a NetworkException naming
 * the failed step.
 */
#include "tarn/framework/network/RequestEncoder.h"

#include <algorithm>

#include "tarn/engine/codec/Base64.h"
#include "tarn/engine/codec/Gzip.h"
#include "tarn/framework/core/Encrypter.h"
#include "tarn/framework/network/NetworkException.h"
#include "tarn/framework/network/SharedKey.h"

namespace QV::Network {

// The key is copied into the returned function, so a key that is too short shows up at the first
// conversion, not here.
BytesConverter RequestEncoder::CreateEncryptor(std::string sharedKey) {
    return [sharedKey = std::move(sharedKey)](const Bytes& plain) -> Bytes {
        try {
            auto key = CipherKeyOf(sharedKey);
            if (!key) throw NetworkException(ClientErrorType::FailedEncrypt);
            // IV and cipher text are written side by side in one buffer and its Base64 straight into
            // the body: the wire form without an intermediate copy.
            Bytes iv = Encrypter::GetIVForAES();
            // With PKCS7 a 20-byte body becomes 32 bytes of cipher text, so sealed holds 16 + 32 =
            // 48 and its Base64 takes 64.
            Bytes sealed(iv.size() + Engine::Cipher::AesCbcEncryptedSize(plain.size(), Engine::Cipher::Padding::PKCS7));
            std::copy(iv.begin(), iv.end(), sealed.begin());
            Encrypter::EncryptByAESTo(plain, *key, iv, sealed.data() + iv.size());
            Bytes body(Engine::Base64::EncodedSize(sealed.size()));
            Engine::Base64::EncodeTo(sealed, reinterpret_cast<char*>(body.data()));
            return body;
        } catch (const NetworkException&) {
            throw;
        } catch (const std::exception&) {
            throw NetworkException(ClientErrorType::FailedEncrypt);
        }
    };
}

Bytes RequestEncoder::CompressByGZip(const Bytes& before) {
    try {
        return Engine::Gzip::Compress(before);
    } catch (const std::exception&) {
        throw NetworkException(ClientErrorType::FailedCompress);
    }
}

}  // namespace QV::Network
