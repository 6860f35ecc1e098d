/*
 * Computes SHA-1 and SHA-256 digests and builds HMAC and PBKDF2 on top of them. Hash pads the
 * message and feeds it block by block to Sha1Block or Sha256Block, which update the chaining state
 * in place. Hmac calls a whole hash two times, or three when the key is too long, and
 * Pbkdf2HmacSha1 calls HmacSha1 over and over. Nothing is kept between calls, and the constant
 * tables are read-only.
 */
#include "tarn/engine/codec/Sha.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace Engine::Sha {

namespace {

// n must lie between 1 and 31, because a 32-bit shift by 32 is undefined. The callers here pass
// fixed counts in that range.
std::uint32_t Rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
// Reads big-endian whatever the host's byte order: 01 02 03 04 gives 0x01020304. The casts come
// before the shifts because a plain byte would promote to int, and shifting it by 24 could reach
// the sign bit.
std::uint32_t Be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The Merkle-Damgard frame both hashes share: 64-byte blocks, the bit length big-endian at the end.
template <std::size_t Words, class Compress>
Bytes Hash(ByteSpan data, std::array<std::uint32_t, Words> state, Compress compress) {
    const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
    // Rounded down to full blocks: 150 bytes give 128 here and leave 22 for the tail.
    std::size_t whole = data.size() / 64 * 64;
    for (std::size_t off = 0; off < whole; off += 64) compress(state, data.data() + off);
    std::uint8_t tail[128] = {};
    std::size_t rest = data.size() - whole;
    // Empty data may have a null pointer, which memcpy must not get even for zero bytes.
    if (rest) std::memcpy(tail, data.data() + whole, rest);
    tail[rest] = 0x80;
    // The tail needs 9 bytes beyond the rest: the 0x80 marker and the 8-byte length. A rest of 55
    // just fills one block (64), while 56 needs 65 and so a second block.
    std::size_t tailBlocks = rest + 9 > 64 ? 2 : 1;
    // Written backwards from the last byte, so the lowest byte of the length comes last. A 3-byte
    // message has 24 bits and puts 0x18 into tail[63].
    for (int i = 0; i < 8; ++i) tail[tailBlocks * 64 - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    for (std::size_t b = 0; b < tailBlocks; ++b) compress(state, tail + 64 * b);
    Bytes out;
    for (std::uint32_t w : state) {
        for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    }
    return out;
}

// Stretches the 16 words of one block to 80, runs 80 rounds on a copy of the state, then adds the
// result to the old state. That addition is what chains one block to the next.
void Sha1Block(std::array<std::uint32_t, 5>& h, const std::uint8_t* p) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = Be32(p + 4 * i);
    for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            // Each bit of b picks the bit of c (1) or of d (0).
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            // A bitwise majority: a bit is set when at least two of b, c and d have it.
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        std::uint32_t t = Rotl(a, 5) + f + e + k + w[i];
        // The order matters: each variable is handed on before it is overwritten, and a is
        // replaced last.
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

// Round i uses entry i, so the order of the table is part of the algorithm.
constexpr std::uint32_t kSha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

void Sha256Block(std::array<std::uint32_t, 8>& h, const std::uint8_t* p) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = Be32(p + 4 * i);
    for (int i = 16; i < 64; ++i) {
        // The last term is a plain shift, not a rotation; the same holds for s1.
        std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // The eighth working variable is k, since h already names the state.
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t S1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
        std::uint32_t ch = (e & f) ^ (~e & g);
        std::uint32_t t1 = k + S1 + ch + kSha256K[i] + w[i];
        std::uint32_t S0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
        std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
        std::uint32_t t2 = S0 + maj;
        k = g;
        g = f;
        f = e;
        // Must run before d takes the value of c, because the sum needs the old d.
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += k;
}

template <class HashFn>
Bytes Hmac(ByteSpan key, ByteSpan data, HashFn hash) {
    constexpr std::size_t kBlock = 64;
    // A key of up to 64 bytes is used as it is. A longer one is replaced by its digest, so 65
    // bytes become 20 with SHA-1 or 32 with SHA-256, and zeros then fill it up to 64.
    Bytes k = key.size() > kBlock ? hash(key) : Bytes(key.begin(), key.end());
    k.resize(kBlock, 0);
    Bytes inner(kBlock), outer(kBlock);
    for (std::size_t i = 0; i < kBlock; ++i) {
        inner[i] = k[i] ^ 0x36;
        outer[i] = k[i] ^ 0x5C;
    }
    // The padded key fills exactly one hash block, and the message follows it. The outer pass does
    // the same with the inner digest as its message.
    inner.insert(inner.end(), data.begin(), data.end());
    Bytes innerHash = hash(inner);
    outer.insert(outer.end(), innerHash.begin(), innerHash.end());
    return hash(outer);
}

}  // namespace

Bytes Sha1(ByteSpan data) {
    return Hash<5>(data, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0}, Sha1Block);
}

Bytes Sha256(ByteSpan data) {
    return Hash<8>(data, {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
                   Sha256Block);
}

Bytes HmacSha1(ByteSpan key, ByteSpan data) { return Hmac(key, data, [](ByteSpan d) { return Sha1(d); }); }
Bytes HmacSha256(ByteSpan key, ByteSpan data) { return Hmac(key, data, [](ByteSpan d) { return Sha256(d); }); }

// Makes 20 bytes per block and joins blocks until length is reached; a length of 0 returns empty.
// With a password of up to 64 bytes each iteration costs four SHA-1 compressions, two for the
// inner and two for the outer hash, so the time grows with iterations times blocks.
Bytes Pbkdf2HmacSha1(ByteSpan password, ByteSpan salt, int iterations, std::size_t length) {
    Bytes out;
    out.reserve(length);
    for (std::uint32_t block = 1; out.size() < length; ++block) {
        Bytes s(salt.begin(), salt.end());
        // The block number, counted from 1, follows the salt as four big-endian bytes, which makes
        // each block's output different.
        for (int i = 3; i >= 0; --i) s.push_back(static_cast<std::uint8_t>(block >> (8 * i)));
        Bytes u = HmacSha1(password, s);
        Bytes t = u;
        // Starts at 1 because t already holds the first HMAC: 1000 iterations run this loop 999
        // times.
        for (int i = 1; i < iterations; ++i) {
            u = HmacSha1(password, u);
            for (std::size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
        }
        // The last block may be cut: for 32 bytes, block 1 gives 20 and block 2 gives its first
        // 12.
        std::size_t take = std::min(t.size(), length - out.size());
        out.insert(out.end(), t.begin(), t.begin() + static_cast<std::ptrdiff_t>(take));
    }
    return out;
}

}  // namespace Engine::Sha
