#include "tarn/framework/core/Encrypter.h"

#include <algorithm>

#include "tarn/engine/codec/Base64.h"

namespace QV {

namespace {

using Engine::CipherError;
using Engine::Cipher::Padding;

// Returns a reference into the caller's optional, so it is valid only as long as that lives.
const Bytes& RequireIv(const std::optional<Bytes>& iv) {
    if (!iv) throw CipherError("An initialization vector (IV) is required");
    return *iv;
}

void CheckBlockSize(int bits) {
    if (!Engine::Cipher::IsValidRijndaelBlockBits(bits)) {
        throw CipherError("Specified block size is not valid for this algorithm: " + std::to_string(bits));
    }
}

Bytes DecodeBase64(std::string_view text) {
    auto bytes = Engine::Base64::Decode(text);
    if (!bytes) throw CipherError("The input is not a valid Base-64 string");
    return std::move(*bytes);
}

// Zero padding records no length, so every trailing zero is cut, including any the text itself
// ended with. "abc" in a 32-byte block comes back with 29 zeros, and n drops from 32 to 3.
std::string TextWithoutPadding(const Bytes& plain) {
    std::size_t n = plain.size();
    while (n > 0 && plain[n - 1] == 0) --n;
    return Engine::ToValidUtf8Text(ByteSpan(plain.data(), n));
}

}  // namespace

std::string Encrypter::Encrypt(std::string_view text, std::string_view key, const std::optional<Bytes>& iv,
                               int blockSize) {
    // The result encodes the cipher text alone; the IV is not part of it.
    return Engine::Base64::Encode(Encrypt(Engine::AsBytes(text), key, iv, blockSize));
}

Bytes Encrypter::Encrypt(ByteSpan data, std::string_view key, const std::optional<Bytes>& iv, int blockSize) {
    CheckBlockSize(blockSize);
    return Engine::Cipher::RijndaelCbcEncrypt(Engine::AsBytes(key), RequireIv(iv), data, blockSize, Padding::Zeros);
}

std::string Encrypter::Decrypt(std::string_view text, std::string_view key, const std::optional<Bytes>& iv,
                               int blockSize) {
    return TextWithoutPadding(Decrypt(DecodeBase64(text), key, iv, blockSize));
}

Bytes Encrypter::Decrypt(ByteSpan data, std::string_view key, const std::optional<Bytes>& iv, int blockSize) {
    CheckBlockSize(blockSize);
    return Engine::Cipher::RijndaelCbcDecrypt(Engine::AsBytes(key), RequireIv(iv), data, blockSize, Padding::Zeros);
}

Bytes Encrypter::GetIV(int blockSize) {
    CheckBlockSize(blockSize);
    // The block size is in bits: 256 gives a 32-byte IV.
    return Engine::Cipher::RandomBytes(static_cast<std::size_t>(blockSize / 8));
}

namespace {
void CheckAesBlockSize(int bits) {
    // AES has a fixed 128-bit block, so the parameter accepts that one value.
    if (bits != 128) throw CipherError("Specified block size is not valid for AES: " + std::to_string(bits));
}
}  // namespace

Bytes Encrypter::EncryptByAES(ByteSpan data, std::string_view key, ByteSpan iv, int blockSize) {
    CheckAesBlockSize(blockSize);
    return Engine::Cipher::AesCbcEncrypt(Engine::AsBytes(key), iv, data, Padding::PKCS7);
}

void Encrypter::EncryptByAESTo(ByteSpan data, std::string_view key, ByteSpan iv, std::uint8_t* out) {
    Engine::Cipher::AesCbcEncryptTo(Engine::AsBytes(key), iv, data, out, Padding::PKCS7);
}

Bytes Encrypter::DecryptByAES(ByteSpan data, std::string_view key, ByteSpan iv, int blockSize) {
    CheckAesBlockSize(blockSize);
    // Plain text is never longer than its cipher text, so this size is enough.
    Bytes plain(data.size());
    DecryptByAESTo(data, key, iv, plain.data());
    return plain;
}

void Encrypter::DecryptByAESTo(ByteSpan data, std::string_view key, ByteSpan iv, std::uint8_t* out) {
    std::size_t n = Engine::Cipher::AesCbcDecryptTo(Engine::AsBytes(key), iv, data, out, Padding::PKCS7);
    // n is the plain length. For a 16-byte cipher text holding 5 bytes, positions 5 to 15 become
    // zero. The caller is not told n, so it must know the length or tolerate the zeros.
    std::fill(out + n, out + data.size(), 0);
}

Bytes Encrypter::GetIVForAES(int blockSize) {
    CheckAesBlockSize(blockSize);
    return Engine::Cipher::RandomBytes(16);
}

}  // namespace QV
