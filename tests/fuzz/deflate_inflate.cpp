// The portable DEFLATE and gzip decoders (the browser's; the desktop uses zlib): any stream decodes
// within the output cap or throws DeflateError, and never writes past the cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tarn/engine/codec/Deflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    constexpr std::size_t kCap = 1 << 16;
    Engine::ByteSpan in(data + 1, size - 1);
    try {
        Engine::Bytes out;
        if (data[0] & 1) {
            std::size_t used = Engine::Deflate::Inflate(in, out, kCap);
            if (used > in.size()) std::abort();
        } else {
            out = Engine::Deflate::GzipDecompress(in, kCap);
        }
        if (out.size() > kCap) std::abort();
    } catch (const Engine::Deflate::DeflateError&) {
    }
    return 0;
}
