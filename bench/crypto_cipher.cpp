// Throughput of the cipher, hash and gzip primitives on message-sized inputs.
#include <benchmark/benchmark.h>

#include "tarn/engine/codec/Base64.h"
#include "tarn/engine/codec/Cipher.h"
#include "tarn/engine/codec/Gzip.h"
#include "tarn/engine/codec/Hash128.h"

namespace {

using Engine::Bytes;
using Engine::Cipher::Padding;

Bytes Data(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 3));
    return b;
}

void BM_AesCbcEncrypt(benchmark::State& state) {
    Bytes key(32, 7), iv(16, 9), data = Data(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Engine::Cipher::AesCbcEncrypt(key, iv, data, Padding::PKCS7));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AesCbcEncrypt)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_Rijndael256CbcEncrypt(benchmark::State& state) {
    Bytes key(32, 7), iv(32, 9), data = Data(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Engine::Cipher::RijndaelCbcEncrypt(key, iv, data, 256, Padding::Zeros));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Rijndael256CbcEncrypt)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_Rijndael256CbcDecrypt(benchmark::State& state) {
    Bytes key(32, 7), iv(32, 9), data = Data(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Engine::Cipher::RijndaelCbcDecrypt(key, iv, data, 256, Padding::Zeros));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Rijndael256CbcDecrypt)->Arg(4096);

void BM_HmacSha256(benchmark::State& state) {
    Bytes key(40, 3), data = Data(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Engine::Cipher::HmacSha256Hex(key, data));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HmacSha256)->Arg(256)->Arg(1 << 16);

void BM_Pbkdf2Sha1_1000(benchmark::State& state) {
    Bytes pw = Engine::ToBytes("password"), salt = Engine::ToBytes("salt of eight+");
    for (auto _ : state) benchmark::DoNotOptimize(Engine::Cipher::Pbkdf2HmacSha1(pw, salt, 1000, 64));
}
BENCHMARK(BM_Pbkdf2Sha1_1000);

void BM_GzipRoundTrip(benchmark::State& state) {
    Bytes data = Engine::ToBytes(Engine::Base64::Encode(Data(static_cast<std::size_t>(state.range(0)))));
    for (auto _ : state) benchmark::DoNotOptimize(Engine::Gzip::Decompress(Engine::Gzip::Compress(data)));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_GzipRoundTrip)->Arg(1024)->Arg(1 << 16);

void BM_Base64RoundTrip(benchmark::State& state) {
    Bytes data = Data(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Engine::Base64::Decode(Engine::Base64::Encode(data)));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Base64RoundTrip)->Arg(1 << 16);

void BM_Hash128(benchmark::State& state) {
    Bytes data = Data(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Engine::Hash128::Compute(data));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Hash128)->Arg(1 << 16);

}  // namespace

BENCHMARK_MAIN();
