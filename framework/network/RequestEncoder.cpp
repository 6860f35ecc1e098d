#include "framework/network/RequestEncoder.h"

#include "engine/codec/Base64.h"
#include "engine/codec/Gzip.h"
#include "framework/core/Encrypter.h"
#include "framework/network/NetworkException.h"
#include "framework/network/SharedKey.h"

namespace QV::Network {

BytesConverter RequestEncoder::CreateEncryptor(std::string sharedKey) {
    return [sharedKey = std::move(sharedKey)](const Bytes& plain) -> Bytes {
        try {
            auto key = CipherKeyOf(sharedKey);
            if (!key) throw NetworkException(ClientErrorType::FailedEncrypt);
            Bytes iv = Encrypter::GetIVForAES();
            Bytes cipher = Encrypter::EncryptByAES(plain, *key, iv);
            return Engine::ToBytes(Engine::Base64::Encode(Engine::Concat(iv, cipher)));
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
