/*
 * Encrypts and decrypts byte strings in CBC mode and fronts HMAC, PBKDF2, random bytes and
 * comparison. The public functions check lengths and handle padding, then hand whole blocks to
 * Backend, which relies on those checks. A 128-bit block goes to the backend's AES, while 192 and
 * 256 bits run through RijndaelCbcInPlace here. Bad lengths throw CipherError before any data is
 * transformed; bad padding shows only after decryption.
 */
#include "tarn/engine/codec/Cipher.h"

#include <algorithm>

#include "tarn/engine/codec/CipherBackend.h"
#include "tarn/engine/codec/Rijndael.h"

namespace Engine::Cipher {

namespace {

// Must run before the backend is called: the OpenSSL one picks the cipher by key length and takes
// whatever is not 16 or 24 for 32.
void CheckKey(ByteSpan key) {
    if (!IsValidKeyLength(key.size())) {
        throw CipherError("Specified key is not a valid size for this algorithm: " + std::to_string(key.size()) +
                          " bytes (16, 24 or 32 expected)");
    }
}

void CheckIv(ByteSpan iv, std::size_t block) {
    if (iv.size() != block) {
        throw CipherError("Specified initialization vector (IV) does not match the block size for this algorithm: " +
                          std::to_string(iv.size()) + " bytes (" + std::to_string(block) + " expected)");
    }
}

Bytes Pad(ByteSpan data, std::size_t block, Padding padding) {
    Bytes out(data.begin(), data.end());
    std::size_t rest = data.size() % block;
    switch (padding) {
        case Padding::None:
            if (rest != 0) throw CipherError("The input data is not a complete block");
            break;
        case Padding::Zeros:
            if (rest != 0) out.resize(data.size() + (block - rest), 0);
            break;
        // A full block is added when the data already ends on a boundary, so there is always
        // padding to remove. With 24-byte blocks, 30 bytes get 18 bytes of value 18 and 24 bytes
        // get 24 of value 24.
        case Padding::PKCS7: {
            std::size_t n = block - rest;
            out.resize(data.size() + n, static_cast<std::uint8_t>(n));
            break;
        }
    }
    return out;
}

void CheckWholeBlocks(ByteSpan data, std::size_t block) {
    if (data.size() % block != 0) {
        throw CipherError("The input data is not a complete block: " + std::to_string(data.size()) + " bytes");
    }
}

// The length of the plain text in front of its padding.
std::size_t PlainLength(const std::uint8_t* plain, std::size_t size, std::size_t block, Padding padding) {
    if (padding != Padding::PKCS7) return size;
    // Even an empty text encrypts to one block of padding, so an empty cipher text cannot be valid
    // here.
    if (size == 0) throw CipherError("Padding is invalid and cannot be removed");
    const std::size_t n = plain[size - 1];
    // These range checks also guard the loop: it is skipped when n is out of range, so it cannot
    // read in front of the buffer.
    bool bad = n == 0 || n > block || n > size;
    for (std::size_t i = 0; !bad && i < n; ++i) bad = plain[size - 1 - i] != n;
    if (bad) throw CipherError("Padding is invalid and cannot be removed");
    return size - n;
}

void Unpad(Bytes& plain, std::size_t block, Padding padding) {
    plain.resize(PlainLength(plain.data(), plain.size(), block, padding));
}

}  // namespace

// Expects whole blocks and an IV of one block. Each plain block is mixed with the cipher block
// before it, the IV standing in for the first, so blocks must be handled in order.
void Backend::RijndaelCbcInPlace(ByteSpan key, ByteSpan iv, std::span<std::uint8_t> data, int blockBits,
                                 bool encrypt) {
    Rijndael cipher(key, blockBits);
    const std::size_t n = static_cast<std::size_t>(cipher.blockBytes());
    // 32 bytes hold the largest block, 256 bits; smaller ones use the first n.
    std::uint8_t chain[32];
    std::copy(iv.begin(), iv.end(), chain);
    std::uint8_t saved[32];
    for (std::size_t off = 0; off < data.size(); off += n) {
        std::uint8_t* block = data.data() + off;
        if (encrypt) {
            for (std::size_t i = 0; i < n; ++i) block[i] ^= chain[i];
            cipher.EncryptBlock(block);
            std::copy(block, block + n, chain);
        } else {
            // Decrypting in place destroys the cipher block, which the next block still needs as
            // its chain value.
            std::copy(block, block + n, saved);
            cipher.DecryptBlock(block);
            for (std::size_t i = 0; i < n; ++i) block[i] ^= chain[i];
            std::copy(saved, saved + n, chain);
        }
    }
}

bool IsValidKeyLength(std::size_t keyBytes) { return keyBytes == 16 || keyBytes == 24 || keyBytes == 32; }
bool IsValidRijndaelBlockBits(int blockBits) { return blockBits == 128 || blockBits == 192 || blockBits == 256; }

// With Zeros 20 bytes become 32 and 16 stay 16; with PKCS7 both 20 and 16 become 32.
std::size_t AesCbcEncryptedSize(std::size_t size, Padding padding) {
    const std::size_t rest = size % 16;
    switch (padding) {
        case Padding::None:
            if (rest != 0) throw CipherError("The input data is not a complete block");
            return size;
        case Padding::Zeros: return rest == 0 ? size : size - rest + 16;
        case Padding::PKCS7: break;
    }
    return size - rest + 16;
}

void AesCbcEncryptTo(ByteSpan key, ByteSpan iv, ByteSpan data, std::uint8_t* out, Padding padding) {
    CheckKey(key);
    CheckIv(iv, 16);
    const std::size_t total = AesCbcEncryptedSize(data.size(), padding);
    const std::size_t whole = data.size() - data.size() % 16;
    // Only the final, padded block is assembled apart; the whole blocks go straight from `data`.
    std::uint8_t last[16];
    // Either 0 or 16. For 20 bytes with PKCS7, whole is 16 and total 32, so the last block takes 4
    // data bytes and 12 bytes of value 12.
    const std::size_t lastSize = total - whole;
    if (lastSize != 0) {
        const std::size_t rest = data.size() - whole;
        // The tail is copied before the backend writes anything, which keeps it intact when `out`
        // is the data's own buffer.
        std::copy(data.begin() + static_cast<std::ptrdiff_t>(whole), data.end(), last);
        std::fill(last + rest, last + 16, padding == Padding::PKCS7 ? static_cast<std::uint8_t>(16 - rest) : 0);
    }
    if (total != 0) Backend::AesCbcBlocksTo(key, iv, data.first(whole), ByteSpan(last, lastSize), out, true);
}

std::size_t AesCbcDecryptTo(ByteSpan key, ByteSpan iv, ByteSpan data, std::uint8_t* out, Padding padding) {
    CheckKey(key);
    CheckIv(iv, 16);
    CheckWholeBlocks(data, 16);
    if (!data.empty()) Backend::AesCbcBlocksTo(key, iv, data, {}, out, false);
    // Runs on the decrypted bytes, so when it throws, `out` has already been overwritten.
    return PlainLength(out, data.size(), 16, padding);
}

Bytes AesCbcEncrypt(ByteSpan key, ByteSpan iv, ByteSpan data, Padding padding) {
    CheckKey(key);
    CheckIv(iv, 16);
    Bytes out(AesCbcEncryptedSize(data.size(), padding));
    AesCbcEncryptTo(key, iv, data, out.data(), padding);
    return out;
}

Bytes AesCbcDecrypt(ByteSpan key, ByteSpan iv, ByteSpan data, Padding padding) {
    CheckKey(key);
    CheckIv(iv, 16);
    CheckWholeBlocks(data, 16);
    Bytes plain(data.size());
    // Only ever shrinks: the buffer starts at the cipher text's length and loses the padding.
    plain.resize(AesCbcDecryptTo(key, iv, data, plain.data(), padding));
    return plain;
}

Bytes RijndaelCbcEncrypt(ByteSpan key, ByteSpan iv, ByteSpan data, int blockBits, Padding padding) {
    if (!IsValidRijndaelBlockBits(blockBits)) {
        throw CipherError("Specified block size is not valid for this algorithm: " + std::to_string(blockBits));
    }
    if (blockBits == 128) return AesCbcEncrypt(key, iv, data, padding);
    CheckKey(key);
    const std::size_t n = static_cast<std::size_t>(blockBits / 8);
    CheckIv(iv, n);
    Bytes out = Pad(data, n, padding);
    Backend::RijndaelCbcInPlace(key, iv, out, blockBits, true);
    return out;
}

Bytes RijndaelCbcDecrypt(ByteSpan key, ByteSpan iv, ByteSpan data, int blockBits, Padding padding) {
    if (!IsValidRijndaelBlockBits(blockBits)) {
        throw CipherError("Specified block size is not valid for this algorithm: " + std::to_string(blockBits));
    }
    if (blockBits == 128) return AesCbcDecrypt(key, iv, data, padding);
    CheckKey(key);
    const std::size_t n = static_cast<std::size_t>(blockBits / 8);
    CheckIv(iv, n);
    CheckWholeBlocks(data, n);
    Bytes plain(data.begin(), data.end());
    Backend::RijndaelCbcInPlace(key, iv, plain, blockBits, false);
    Unpad(plain, n, padding);
    return plain;
}

Bytes HmacSha256(ByteSpan key, ByteSpan data) { return Backend::HmacSha256(key, data); }

std::string HmacSha256Hex(ByteSpan key, ByteSpan data) { return ToHex(HmacSha256(key, data)); }

Bytes Pbkdf2HmacSha1(ByteSpan password, ByteSpan salt, int iterations, std::size_t length) {
    if (iterations < 1) throw CipherError("PBKDF2 needs at least one iteration");
    // The backend requires at least one byte, so an empty request ends here.
    if (length == 0) return {};
    return Backend::Pbkdf2HmacSha1(password, salt, iterations, length);
}

Bytes RandomBytes(std::size_t count) {
    Bytes out(count);
    if (count > 0) Backend::FillRandom(out.data(), count);
    return out;
}

std::string RandomUuid() {
    Bytes b = RandomBytes(16);
    // Forces the version digit to 4 and, below, the top two bits of byte 8 to 10: FF becomes 4F
    // and BF. That digit is therefore 8, 9, a or b.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    std::string hex = ToHex(b);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

bool ConstantTimeEquals(ByteSpan a, ByteSpan b) {
    if (a.size() != b.size()) return false;
    // The backend takes only non-empty inputs; two empty ones are equal.
    if (a.empty()) return true;
    return Backend::ConstantTimeEquals(a, b);
}

}  // namespace Engine::Cipher
