// HTTP response header lines as the transport hands them over, one per input line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tarn/engine/net/HttpHeaderLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Engine::HttpHeaders headers;
    std::string reason;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::size_t n = end == std::string_view::npos ? text.size() : end + 1;
        Engine::detail::ReadResponseHeaderLine(text.substr(0, n), headers, reason);
        text.remove_prefix(n);
    }
    return 0;
}
