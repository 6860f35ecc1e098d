// The network response decoder on any body and headers: it never crashes, and every failure is a
// NetworkException (NetworkResponse, which the manager uses, never throws at all).
//
// Input: one mode byte, then the QVF_RESULT text and the QVFHASH text (each up to a zero byte),
// then the body. The mode can have the harness sign the body, gzip it, or seal it whole, so the
// later steps (gunzip, Base64, AES, JSON) are reached too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/codec/Base64.h"
#include "tarn/engine/codec/Cipher.h"
#include "tarn/engine/codec/Gzip.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/framework/core/Encrypter.h"
#include "tarn/framework/network/GateOpen.h"
#include "tarn/framework/network/HttpData.h"
#include "tarn/framework/network/NetworkResponse.h"
#include "tarn/framework/network/ResponseDecorder.h"

using namespace QV::Network;

namespace {

const std::string kKey = "FuzzSharedKey-0123456789abcdef-0123456789";

Engine::Runtime* SetUp() {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::None);
    auto* rt = new Engine::Runtime();  // lives for the whole process
    auto config = std::make_shared<QV::BasicConfig>();
    config->SetIsDebugMode(true);  // the mismatch report runs too
    config->SetEncryptHashKey("FuzzSaveKey-0123");
    QV::BasicConfig::SetInstance(config);
    return rt;
}

std::string_view TakeUntilZero(std::string_view& in) {
    auto z = in.find('\0');
    std::string_view part = in.substr(0, z);
    in = z == std::string_view::npos ? std::string_view() : in.substr(z + 1);
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Engine::Runtime* runtime = SetUp();
    (void)runtime;
    if (size == 0) return 0;
    std::uint8_t mode = data[0];
    std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string result(TakeUntilZero(in));
    std::string hash(TakeUntilZero(in));
    std::string body(in);

    switch (mode % 4) {
        case 2: body = Engine::ToText(Engine::Gzip::Compress(Engine::AsBytes(body))); break;
        case 3: {
            Engine::Bytes iv = QV::Encrypter::GetIVForAES();
            Engine::Bytes sealed = QV::Encrypter::EncryptByAES(Engine::AsBytes(body), kKey.substr(0, 32), iv);
            body = Engine::ToText(Engine::Gzip::Compress(Engine::AsBytes(Engine::Base64::Encode(Engine::Concat(iv, sealed)))));
            break;
        }
        default: break;
    }
    if (mode % 4 != 0) hash = Engine::Cipher::HmacSha256Hex(Engine::AsBytes(kKey), Engine::AsBytes(body));

    Engine::HttpResponse response;
    response.received = (mode & 0x10) == 0;
    response.status = 200;
    response.body = Engine::ToBytes(body);
    if (mode & 0x20) response.error = "HTTP 500 Internal Server Error";
    if (!(mode & 0x40)) response.headers.Append("QVF_RESULT", result);
    if (!(mode & 0x80)) response.headers.Append("QVFHASH", hash);

    auto activity = std::make_shared<NetworkActivity>(kKey);
    ResponseDecoderPtr decoder = ResponseDecorder::Standard(activity);
    try {
        decoder->Decode(HttpData::FromWWW(response))->Get<GateOpen::ResponseBody>();
    } catch (const NetworkException&) {
    } catch (...) {
        std::abort();  // anything else would escape the pipeline's error handling
    }

    auto command = std::make_shared<GateOpen>();
    NetworkResponse checked(response, command, decoder);
    return 0;
}
