#include "tarn/framework/core/EncrypterExtension.h"

#include "tarn/engine/codec/Base64.h"

namespace QV {

namespace {

using Engine::CipherError;
using Engine::Cipher::Padding;

struct KeyAndIv {
    Bytes key;
    Bytes iv;
};

// Checks both sizes and the salt before deriving, so that the divisions by 8 below give whole,
// supported byte counts.
KeyAndIv Derive(std::string_view password, std::string_view salt, int keySize, int blockSize) {
    if (keySize != 128 && keySize != 192 && keySize != 256) {
        throw CipherError("Specified key size is not valid for this algorithm: " + std::to_string(keySize));
    }
    if (!Engine::Cipher::IsValidRijndaelBlockBits(blockSize)) {
        throw CipherError("Specified block size is not valid for this algorithm: " + std::to_string(blockSize));
    }
    if (salt.size() < EncrypterExtension::MinimumSaltBytes) {
        throw CipherError("The salt must be at least 8 bytes");
    }
    const std::size_t keyBytes = static_cast<std::size_t>(keySize / 8);
    const std::size_t ivBytes = static_cast<std::size_t>(blockSize / 8);
    // One run yields key and IV together. With a 256-bit key and a 128-bit block it gives 48
    // bytes: 0 to 31 are the key, 32 to 47 the IV. Changing this split or the iteration count
    // would make existing cipher text unreadable.
    Bytes all = Engine::Cipher::Pbkdf2HmacSha1(Engine::AsBytes(password), Engine::AsBytes(salt),
                                               EncrypterExtension::Iterations, keyBytes + ivBytes);
    return KeyAndIv{Bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(keyBytes)),
                    Bytes(all.begin() + static_cast<std::ptrdiff_t>(keyBytes), all.end())};
}

}  // namespace

std::string EncrypterExtension::EncryptByPassword(std::string_view password, std::string_view salt,
                                                  std::string_view text, int keySize, int blockSize) {
    return Engine::Base64::Encode(EncryptByPassword(password, salt, Engine::AsBytes(text), keySize, blockSize));
}

Bytes EncrypterExtension::EncryptByPassword(std::string_view password, std::string_view salt, ByteSpan data,
                                            int keySize, int blockSize) {
    auto k = Derive(password, salt, keySize, blockSize);
    return Engine::Cipher::RijndaelCbcEncrypt(k.key, k.iv, data, blockSize, Padding::Zeros);
}

std::string EncrypterExtension::DecryptByPassword(std::string_view password, std::string_view salt,
                                                  std::string_view text, int keySize, int blockSize) {
    auto bytes = Engine::Base64::Decode(text);
    if (!bytes) throw CipherError("The input is not a valid Base-64 string");
    Bytes plain = DecryptByPassword(password, salt, *bytes, keySize, blockSize);
    // Zero padding records no length, so the end of the text is found by stepping back over zero
    // bytes: "abc" in a 16-byte block goes from n = 16 to 3. Plain bytes that are all zero give an
    // empty text.
    std::size_t n = plain.size();
    while (n > 0 && plain[n - 1] == 0) --n;
    return Engine::ToValidUtf8Text(ByteSpan(plain.data(), n));
}

Bytes EncrypterExtension::DecryptByPassword(std::string_view password, std::string_view salt, ByteSpan data,
                                            int keySize, int blockSize) {
    auto k = Derive(password, salt, keySize, blockSize);
    return Engine::Cipher::RijndaelCbcDecrypt(k.key, k.iv, data, blockSize, Padding::Zeros);
}

}  // namespace QV
