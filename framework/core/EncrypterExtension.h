#pragma once
#include <string>
#include <string_view>

#include "tarn/framework/core/Encrypter.h"

namespace QV {

// Password-based Rijndael: key and IV come from one PBKDF2-HMAC-SHA1 derivation (1000 iterations,
// key first, then the IV) over the password with the UTF-8 salt. Zero padding, as Encrypter's
// Rijndael form. The salt must be at least 8 bytes. Failures throw Engine::CipherError.
class EncrypterExtension {
public:
    static constexpr int Iterations = 1000;
    static constexpr std::size_t MinimumSaltBytes = 8;

    static std::string EncryptByPassword(std::string_view password, std::string_view salt,
                                         std::string_view prmToEncrypt, int keySize = Encrypter::DefaultKeySize,
                                         int blockSize = Encrypter::DefaultBlockSize);
    static Bytes EncryptByPassword(std::string_view password, std::string_view salt, ByteSpan toEncrypt,
                                   int keySize = Encrypter::DefaultKeySize,
                                   int blockSize = Encrypter::DefaultBlockSize);
    // The text form reads the decrypted bytes as UTF-8 without the zero bytes of the padding.
    static std::string DecryptByPassword(std::string_view password, std::string_view salt,
                                         std::string_view prmToDecrypt, int keySize = Encrypter::DefaultKeySize,
                                         int blockSize = Encrypter::DefaultBlockSize);
    // As long as the cipher text.
    static Bytes DecryptByPassword(std::string_view password, std::string_view salt, ByteSpan toDecrypt,
                                   int keySize = Encrypter::DefaultKeySize,
                                   int blockSize = Encrypter::DefaultBlockSize);
};

}  // namespace QV
