// The development server's decoding of a request body (gzip, Base64, AES-CBC, JSON): the JSON
// text or nothing, within the output cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tarn/tools/tarn-devserver/WireCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string key = "0123456789abcdef0123456789abcdef-fuzz";
    std::string_view body(reinterpret_cast<const char*>(data), size);
    auto json = Tarn::DevServer::Wire::DecodeBody(body, key, 1 << 16);
    if (json && json->size() > (1u << 16)) std::abort();
    (void)Tarn::DevServer::Wire::Base64Decode(body);
    (void)Tarn::DevServer::Wire::Gunzip(body, 1 << 16);
    return 0;
}
