// Throughput of the cipher, hash and gzip primitives on message-sized inputs, each beside the
// library call it stands on (or, for the 256-bit-block cipher, AES-256-CBC on the same bytes).
#include <benchmark/benchmark.h>

#include "tarn/engine/codec/Base64.h"
#include "tarn/engine/codec/Cipher.h"
#include "tarn/engine/codec/Gzip.h"
#include "tarn/engine/codec/Hash128.h"
#include "tarn/bench/Paired.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <xxhash.h>
#include <zlib.h>

namespace {

using Engine::Bytes;
using Engine::Cipher::Padding;

// Fills the buffer from the index alone, so each run and both sides of a pair see the same bytes.
// The cast keeps the low 8 bits: index 1 gives 131, index 2 gives 262 cut to 6, and index 8 gives
// 1048 ^ 1 = 1049 cut to 25. The pattern repeats after 2048 bytes.
Bytes Data(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 3));
    return b;
}

// AES-256-CBC through the library directly: one context, one output buffer per call.
Bytes RawAes256Cbc(const Bytes& key, const Bytes& iv, const Bytes& data, bool encrypt, bool pad) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // CBC with padding can add up to one 16-byte block, so the buffer needs that much room beyond
    // the input.
    Bytes out(data.size() + 16);
    int n = 0, tail = 0;
    EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0);
    // Padding is set after the init call, which sets up the cipher in the context. With it off,
    // the data must be a whole number of 16-byte blocks or the final call fails.
    EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0);
    EVP_CipherUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
    // The final call writes behind the n bytes already produced. Encrypting 64 padded bytes gives
    // n = 64 and tail = 16; without padding tail stays 0.
    EVP_CipherFinal_ex(ctx, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

void BM_AesCbcEncrypt(benchmark::State& state) {
    // The sizes run here are multiples of 16, so PKCS7 adds a full block in the baseline: 64 bytes
    // become 80.
    Bytes key(32, 7), iv(16, 9), data = Data(static_cast<std::size_t>(state.range(0)));
    TarnBench::RunPaired(
        state, [&] { benchmark::DoNotOptimize(Engine::Cipher::AesCbcEncrypt(key, iv, data, Padding::PKCS7)); },
        [&] { benchmark::DoNotOptimize(RawAes256Cbc(key, iv, data, true, true)); });
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AesCbcEncrypt)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_Rijndael256CbcEncrypt(benchmark::State& state) {
    // A 256-bit block takes a 32-byte IV, while AES always has 16-byte blocks, hence the second IV
    // for the baseline. The sizes run are multiples of 32, so the unpadded baseline gets whole
    // blocks.
    Bytes key(32, 7), iv(32, 9), iv16(16, 9), data = Data(static_cast<std::size_t>(state.range(0)));
    TarnBench::RunPaired(
        state, [&] { benchmark::DoNotOptimize(Engine::Cipher::RijndaelCbcEncrypt(key, iv, data, 256, Padding::Zeros)); },
        [&] { benchmark::DoNotOptimize(RawAes256Cbc(key, iv16, data, true, false)); });
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Rijndael256CbcEncrypt)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_Rijndael256CbcDecrypt(benchmark::State& state) {
    // The input is the plain pattern, not real ciphertext. The baseline can still decrypt it
    // because, with padding off, no trailing bytes are checked.
    Bytes key(32, 7), iv(32, 9), iv16(16, 9), data = Data(static_cast<std::size_t>(state.range(0)));
    TarnBench::RunPaired(
        state, [&] { benchmark::DoNotOptimize(Engine::Cipher::RijndaelCbcDecrypt(key, iv, data, 256, Padding::Zeros)); },
        [&] { benchmark::DoNotOptimize(RawAes256Cbc(key, iv16, data, false, false)); });
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Rijndael256CbcDecrypt)->Arg(4096);

void BM_HmacSha256(benchmark::State& state) {
    // A 40-byte key is shorter than SHA-256's 64-byte block, so HMAC uses it without hashing it
    // first.
    Bytes key(40, 3), data = Data(static_cast<std::size_t>(state.range(0)));
    TarnBench::RunPaired(
        state, [&] { benchmark::DoNotOptimize(Engine::Cipher::HmacSha256Hex(key, data)); },
        [&] {
            unsigned char mac[EVP_MAX_MD_SIZE];
            unsigned int len = 0;
            HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), mac, &len);
            benchmark::DoNotOptimize(mac);
        });
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HmacSha256)->Arg(256)->Arg(1 << 16);

// SHA-1 yields 20 bytes, so a 64-byte result takes four PBKDF2 blocks of 1000 rounds each. The
// cost follows the rounds and output length, so no byte throughput is set.
void BM_Pbkdf2Sha1_1000(benchmark::State& state) {
    Bytes pw = Engine::ToBytes("password"), salt = Engine::ToBytes("salt of eight+");
    TarnBench::RunPaired(
        state, [&] { benchmark::DoNotOptimize(Engine::Cipher::Pbkdf2HmacSha1(pw, salt, 1000, 64)); },
        [&] {
            unsigned char out[64];
            PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(pw.data()), static_cast<int>(pw.size()), salt.data(),
                                   static_cast<int>(salt.size()), 1000, sizeof out, out);
            benchmark::DoNotOptimize(out);
        });
}
BENCHMARK(BM_Pbkdf2Sha1_1000);

void BM_GzipRoundTrip(benchmark::State& state) {
    // Base64 text uses only 64 symbols, which leaves deflate something to compress. It is also
    // longer than the argument, so the throughput below counts data.size().
    Bytes data = Engine::ToBytes(Engine::Base64::Encode(Data(static_cast<std::size_t>(state.range(0)))));
    TarnBench::RunPaired(
        state, [&] { benchmark::DoNotOptimize(Engine::Gzip::Decompress(Engine::Gzip::Compress(data))); },
        [&] {
            // zlib's one-call pair at its default level: the same deflate, no gzip wrapper or checks of ours.
            uLongf packedSize = compressBound(data.size());
            // packedSize goes in as the capacity and comes back from compress2 as the actual
            // length, which uncompress then needs.
            Bytes packed(packedSize), back(data.size());
            compress2(packed.data(), &packedSize, data.data(), data.size(), Z_DEFAULT_COMPRESSION);
            uLongf backSize = back.size();
            uncompress(back.data(), &backSize, packed.data(), packedSize);
            benchmark::DoNotOptimize(back.data());
        });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_GzipRoundTrip)->Arg(1024)->Arg(1 << 16);

void BM_Base64RoundTrip(benchmark::State& state) {
    Bytes data = Data(static_cast<std::size_t>(state.range(0)));
    TarnBench::RunPaired(
        state, [&] { benchmark::DoNotOptimize(Engine::Base64::Decode(Engine::Base64::Encode(data))); },
        [&] {
            // EVP_EncodeBlock ends its output with a NUL that its return value leaves out, hence
            // the extra byte.
            std::string text(Engine::Base64::EncodedSize(data.size()) + 1, '\0');
            int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data.data(), static_cast<int>(data.size()));
            // EVP_DecodeBlock writes three bytes per four characters, counting padding as zero
            // bytes: 65536 bytes encode to 87384 characters and decode to 65538.
            Bytes back(static_cast<std::size_t>(n) / 4 * 3);
            EVP_DecodeBlock(back.data(), reinterpret_cast<const unsigned char*>(text.data()), n);
            benchmark::DoNotOptimize(back.data());
        });
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Base64RoundTrip)->Arg(1 << 16);

void BM_Hash128(benchmark::State& state) {
    Bytes data = Data(static_cast<std::size_t>(state.range(0)));
    TarnBench::RunPaired(
        state, [&] { benchmark::DoNotOptimize(Engine::Hash128::Compute(data)); },
        [&] { benchmark::DoNotOptimize(XXH3_128bits(data.data(), data.size())); });
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Hash128)->Arg(1 << 16);

}  // namespace

BENCHMARK_MAIN();
