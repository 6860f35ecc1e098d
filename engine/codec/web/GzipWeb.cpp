#include "tarn/engine/codec/Deflate.h"
#include "tarn/engine/codec/Gzip.h"

// The browser build has no zlib: gzip through our own DEFLATE.
namespace Engine::Gzip {

Bytes Compress(ByteSpan bytes) { return Deflate::GzipCompress(bytes); }

Bytes Decompress(ByteSpan bytes, std::size_t maxOutput) {
    try {
        return Deflate::GzipDecompress(bytes, maxOutput);
    } catch (const Deflate::DeflateError& e) {
        throw GzipError(e.what());
    }
}

}  // namespace Engine::Gzip
