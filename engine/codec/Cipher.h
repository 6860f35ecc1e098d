#pragma once
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tarn/engine/codec/Bytes.h"

// Symmetric cipher primitives. The implementation behind this header is replaceable (a browser
// build brings its own); nothing here exposes the library that does the work.
namespace Engine {

// Every failure of a cipher operation: a key or IV of the wrong length, a cipher text that is not
// a whole number of blocks, bad padding, a failing random source.
class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Cipher {

enum class Padding {
    None,   // the data must be a whole number of blocks
    Zeros,  // encrypt: zero bytes up to the next block boundary (none when already on one);
            // decrypt: nothing is removed, since zero padding cannot be told from the data
    PKCS7,  // encrypt: always 1..block bytes; decrypt: checked and removed
};

// AES (128-bit block) in CBC mode. Key: 16, 24 or 32 bytes; IV: 16 bytes.
Bytes AesCbcEncrypt(ByteSpan key, ByteSpan iv, ByteSpan data, Padding padding);
Bytes AesCbcDecrypt(ByteSpan key, ByteSpan iv, ByteSpan data, Padding padding);

// The same, straight into the caller's buffer (where the result is going anyway), so no
// intermediate copy is made. `out` is either `data.data()` itself (in place) or a buffer that
// does not overlap `data`.
// The length of the cipher text of `size` bytes (throws CipherError for Padding::None when
// `size` is not a whole number of blocks).
std::size_t AesCbcEncryptedSize(std::size_t size, Padding padding);
// Writes AesCbcEncryptedSize(data.size(), padding) bytes.
void AesCbcEncryptTo(ByteSpan key, ByteSpan iv, ByteSpan data, std::uint8_t* out, Padding padding);
// Writes data.size() bytes and returns how many of them are the plain text: the PKCS#7 padding
// is checked and left behind that length rather than removed, so a caller that wants the bytes
// without it only shortens (or overwrites) once.
std::size_t AesCbcDecryptTo(ByteSpan key, ByteSpan iv, ByteSpan data, std::uint8_t* out, Padding padding);

// Rijndael in CBC mode with a block of 128, 192 or 256 bits (128 is AES). Key: 16, 24 or 32
// bytes; IV: one block.
Bytes RijndaelCbcEncrypt(ByteSpan key, ByteSpan iv, ByteSpan data, int blockBits, Padding padding);
Bytes RijndaelCbcDecrypt(ByteSpan key, ByteSpan iv, ByteSpan data, int blockBits, Padding padding);
bool IsValidRijndaelBlockBits(int blockBits);
bool IsValidKeyLength(std::size_t keyBytes);

// HMAC-SHA256 (32 bytes).
Bytes HmacSha256(ByteSpan key, ByteSpan data);
// HMAC-SHA256 as 64 lower-case hexadecimal digits.
std::string HmacSha256Hex(ByteSpan key, ByteSpan data);

// PBKDF2 with HMAC-SHA1; `length` bytes of one continuous derivation.
Bytes Pbkdf2HmacSha1(ByteSpan password, ByteSpan salt, int iterations, std::size_t length);

// Bytes from the operating system's cryptographic random source.
Bytes RandomBytes(std::size_t count);
// A random (version 4) UUID as 36 lower-case characters: "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
std::string RandomUuid();

// Equality whose time depends only on the lengths, not on where the inputs differ (digests,
// tokens).
bool ConstantTimeEquals(ByteSpan a, ByteSpan b);
inline bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    return ConstantTimeEquals(AsBytes(a), AsBytes(b));
}

// Sets the crypto library up on a thread of its own while the caller goes on: the first cipher
// otherwise builds the library's tables on the spot, about a millisecond of a start-up. Waits
// for that thread when it ends. Nothing to do where the ciphers are our own code (the browser).
class Warmup {
public:
    Warmup();
    ~Warmup();
    Warmup(const Warmup&) = delete;
    Warmup& operator=(const Warmup&) = delete;

private:
    struct Thread;
    std::unique_ptr<Thread> thread_;
};

}  // namespace Cipher
}  // namespace Engine
