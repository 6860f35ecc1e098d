// Encoding and decoding of request/response bodies through the network pipelines, beside a
// baseline that calls OpenSSL, zlib and HMAC directly on the same JSON bytes. The ratio of the two
// is the cost of the composable pipeline over the bare primitives.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "tarn/bench/Paired.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/framework/network/GateOpen.h"
#include "tarn/framework/network/HttpData.h"
#include "tarn/framework/network/RequestEncoder.h"
#include "tarn/framework/network/ResponseDecorder.h"
#include "tarn/framework/network/SimpleHttpData.h"

namespace {

using Engine::Bytes;
using namespace QV::Network;

// Both sides use this one key, so each can read what the other sealed. It is 42 bytes long: the
// HMAC takes all of them, while AES-256 in the baseline reads only the first 32, so it must never
// get shorter than that.
const std::string kKey = "BenchSharedKey-0123456789abcdef-0123456789";

// A response-shaped JSON text of at least `size` bytes.
std::string JsonOfSize(std::size_t size) {
    // The ordered variant keeps keys in insertion order, so the text is the same on every run.
    nlohmann::ordered_json j;
    j["timestamp"] = 1700000000;
    j["message"] = "";
    j["data"] = {{"sessionid", "s"}, {"shared_key", ""}, {"uid", "u"}, {"pwd", ""}, {"url_update", ""}};
    j["data"]["items"] = nlohmann::ordered_json::array();
    // Dumps the whole document on every round to measure it, which is slow but happens before
    // timing starts. The result passes `size` by less than one item.
    for (int i = 0; j.dump().size() < size; ++i)
        j["data"]["items"].push_back({{"id", i}, {"name", "item-" + std::to_string(i)}, {"count", i * 3}, {"owned", i % 2 == 0}});
    return j.dump();
}

// ---- the baseline: the primitives called directly ----

std::string Hmac(const std::string& data) {
    // A SHA-256 digest is exactly 32 bytes, so n comes back as 32 and the text is 64 characters.
    unsigned char mac[32];
    unsigned int n = 0;
    HMAC(EVP_sha256(), kKey.data(), static_cast<int>(kKey.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), mac, &n);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        // High nibble first: the byte 0xAF becomes "af".
        out.push_back(hex[mac[i] >> 4]);
        out.push_back(hex[mac[i] & 15]);
    }
    return out;
}

// One routine for both directions, AES-256-CBC with the default padding. `iv` must point to 16
// readable bytes.
std::string Aes(bool encrypt, const unsigned char* iv, const std::string& in) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(kKey.data()), iv, encrypt);
    // Padding adds 1 to 16 bytes, so a 1024-byte input encrypts to 1040. Decryption only shrinks,
    // and the resize below cuts the spare room.
    std::string out(in.size() + 16, '\0');
    int a = 0, b = 0;
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &a, reinterpret_cast<const unsigned char*>(in.data()),
                     static_cast<int>(in.size()));
    // The final block goes right after the `a` bytes already written. When decrypting, this is
    // where a wrong key or damaged padding shows up as a failure.
    if (EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + a, &b) != 1) throw std::runtime_error("aes");
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(a + b));
    return out;
}

std::string Gzip(const std::string& in) {
    z_stream z{};
    // 31 is the largest window, 15 bits, plus 16, which asks zlib for a gzip header and trailer
    // instead of its own.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // The bound covers the worst case, so a single deflate call with Z_FINISH can complete the
    // stream.
    std::string out(deflateBound(&z, static_cast<uLong>(in.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string Gunzip(const std::string& in) {
    z_stream z{};
    inflateInit2(&z, 31);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    std::string out;
    char buf[16384];
    int rc = Z_OK;
    // The unpacked size is not known beforehand, so output is gathered in 16 KB pieces. The loop
    // ends on the first code other than Z_OK, which is Z_STREAM_END for a whole stream.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    }
    inflateEnd(&z);
    return out;
}

std::string B64(const std::string& raw) {
    // Four characters for every three bytes started: 1056 bytes give 1408 characters.
    // EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator.
    std::string out(4 * ((raw.size() + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(raw.data()),
                    static_cast<int>(raw.size()));
    return out;
}

std::string Unb64(const std::string& text) {
    std::string out(3 * text.size() / 4, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    // EVP_DecodeBlock counts padding as zero bytes. "QQ==" yields 3, and the two '=' signs taken
    // off leave the one real byte.
    std::size_t pad = (!text.empty() && text.back() == '=') + (text.size() > 1 && text[text.size() - 2] == '=');
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

// The body is in its final compressed form, and the hash is the hex HMAC of exactly those bytes.
struct Wire {
    std::string body, hash;
};

Wire BaselineEncode(const std::string& json) {
    unsigned char iv[16];
    RAND_bytes(iv, 16);
    // The fresh IV travels in front of the ciphertext, because the decoder needs it and has no
    // other source for it.
    std::string sealed = std::string(reinterpret_cast<char*>(iv), 16) + Aes(true, iv, json);
    Wire w;
    w.body = Gzip(B64(sealed));
    w.hash = Hmac(w.body);
    return w;
}

std::string BaselineDecode(const Wire& w) {
    // The hash covers the compressed body, so it is checked before anything is unpacked or
    // decrypted.
    if (Hmac(w.body) != w.hash) throw std::runtime_error("hash");
    std::string raw = Unb64(Gunzip(w.body));
    // The first 16 bytes are the IV and the rest is ciphertext, mirroring BaselineEncode.
    return Aes(false, reinterpret_cast<const unsigned char*>(raw.data()), raw.substr(16));
}

// ---- the pipelines ----

// Starts from the JSON bytes, as the baseline does (the JSON writer is not measured).
struct Prepared {};
RequestEncoderPtr<Prepared> PipelineFor(const std::string& json) {
    // The lambda holds its own copy of the JSON, so the encoder may outlive the caller's string.
    // Headers are built anew on each call.
    auto leaf = RequestEncoder::Create<Prepared>([json](const Prepared&) -> HttpDataPtr {
        auto headers = std::make_shared<Engine::HttpHeaders>();
        headers->Add("Content-Type", "application/json");
        return std::make_shared<SimpleHttpData>(Engine::ToBytes(json), std::move(headers), json);
    });
    auto encrypted = RequestEncoder::Select<Prepared>(leaf, RequestEncoder::CreateEncryptor(kKey));
    auto compressed = RequestEncoder::SelectAndAddHeader<Prepared>(encrypted, BytesConverter(&RequestEncoder::CompressByGZip),
                                                                  "Accept-Encoding", "gzip");
    // The hash is the outermost layer, around compression, which wraps encryption: the same order
    // as in BaselineEncode.
    return RequestEncoder::Share<Prepared>(RequestEncoder::AddHash<Prepared>(RequestEncoder::Share<Prepared>(compressed), kKey));
}

void EnsureRuntime() {
    // The static initialiser runs once per process, so repeated calls cost nothing. The runtime is
    // never deleted and stays available to every later run.
    static Engine::Runtime* runtime = [] {
        Engine::Log::SetConsoleLevel(Engine::LogLevel::None);
        auto* rt = new Engine::Runtime();
        QV::BasicConfig::SetInstance(std::make_shared<QV::BasicConfig>());
        return rt;
    }();
    (void)runtime;
}

Engine::HttpResponse ResponseOf(const Wire& w) {
    Engine::HttpResponse response;
    response.received = true;
    response.status = 200;
    response.body = Engine::ToBytes(w.body);
    response.headers.Add("QVF_RESULT", "0");
    response.headers.Add("QVFHASH", w.hash);
    return response;
}

// What the network manager does with a response: wrap it once, then decode (hash check, gunzip,
// decryption; the JSON reader runs later, on Get, and is not measured).
DecodedDataPtr PipelineDecode(const ResponseDecoderPtr& decoder, const Engine::HttpResponse& response) {
    return decoder->Decode(HttpData::Share(HttpData::FromWWW(response)));
}

// The pipeline and the bare primitives in turn: "ratio" is pipeline time over baseline time.
void BM_EncodeRatio(benchmark::State& state) {
    std::string json = JsonOfSize(static_cast<std::size_t>(state.range(0)));
    auto encoder = PipelineFor(json);
    TarnBench::RunPaired(
        state,
        [&] {
            HttpDataPtr data = encoder->Encode(Prepared{});
            benchmark::DoNotOptimize(data->GetBody());
            benchmark::DoNotOptimize(data->GetHeaders());
        },
        [&] { benchmark::DoNotOptimize(BaselineEncode(json)); });
    // Throughput counts plain JSON bytes, not the smaller or larger wire form.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(json.size()));
    state.counters["json_bytes"] = static_cast<double>(json.size());
}

void BM_DecodeRatio(benchmark::State& state) {
    EnsureRuntime();
    std::string json = JsonOfSize(static_cast<std::size_t>(state.range(0)));
    // The baseline encoder makes the input for both decoders, so they work on identical bytes.
    Wire w = BaselineEncode(json);
    Engine::HttpResponse response = ResponseOf(w);
    auto decoder = ResponseDecorder::Standard(std::make_shared<NetworkActivity>(kKey));
    // Checked once before timing: a ratio means nothing unless both sides recover the same text.
    if (PipelineDecode(decoder, response)->ToString() != BaselineDecode(w)) throw std::runtime_error("decoders differ");
    TarnBench::RunPaired(
        state, [&] { benchmark::DoNotOptimize(PipelineDecode(decoder, response)); },
        [&] { benchmark::DoNotOptimize(BaselineDecode(w)); });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(json.size()));
    state.counters["json_bytes"] = static_cast<double>(json.size());
}

BENCHMARK(BM_EncodeRatio)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_DecodeRatio)->Arg(1024)->Arg(64 * 1024);

}  // namespace

BENCHMARK_MAIN();
