#include <algorithm>
#include <cstddef>
// After <cstddef>: this C library's header uses size_t without declaring it.
#include <sys/random.h>

#include "tarn/engine/codec/CipherBackend.h"
#include "tarn/engine/codec/Sha.h"

// The browser has no OpenSSL: AES is our Rijndael with its 128-bit block, the hashes are our own,
// and random bytes come from the browser's crypto.getRandomValues (behind getentropy).
namespace Engine::Cipher::Backend {

void AesCbcBlocksTo(ByteSpan key, ByteSpan iv, ByteSpan data, ByteSpan last, std::uint8_t* out, bool encrypt) {
    if (out != data.data()) std::copy(data.begin(), data.end(), out);
    std::copy(last.begin(), last.end(), out + data.size());
    RijndaelCbcInPlace(key, iv, std::span<std::uint8_t>(out, data.size() + last.size()), 128, encrypt);
}

Bytes HmacSha256(ByteSpan key, ByteSpan data) { return Sha::HmacSha256(key, data); }

Bytes Pbkdf2HmacSha1(ByteSpan password, ByteSpan salt, int iterations, std::size_t length) {
    return Sha::Pbkdf2HmacSha1(password, salt, iterations, length);
}

void FillRandom(std::uint8_t* out, std::size_t count) {
    // getentropy gives at most 256 bytes a call.
    for (std::size_t done = 0; done < count;) {
        std::size_t n = std::min<std::size_t>(256, count - done);
        if (getentropy(out + done, n) != 0) throw CipherError("The random source failed");
        done += n;
    }
}

bool ConstantTimeEquals(ByteSpan a, ByteSpan b) {
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace Engine::Cipher::Backend

namespace Engine::Cipher {

struct Warmup::Thread {};
Warmup::Warmup() = default;
Warmup::~Warmup() = default;

}  // namespace Engine::Cipher
