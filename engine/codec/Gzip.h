#pragma once
#include <cstddef>
#include <stdexcept>

#include "tarn/engine/codec/Bytes.h"

// gzip (RFC 1952) streams in memory. The implementation behind this header is replaceable.
namespace Engine {

class GzipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Gzip {

// Decompressed output larger than this is refused, so a small hostile stream cannot exhaust memory.
inline constexpr std::size_t DefaultMaxOutput = 64u * 1024u * 1024u;

// One gzip member holding `bytes`.
Bytes Compress(ByteSpan bytes);

// The data of every member of the stream, in order. Throws GzipError when the input is not gzip,
// is truncated or corrupt, carries bytes after the last member that are not another member, or
// would decompress to more than `maxOutput` bytes.
Bytes Decompress(ByteSpan bytes, std::size_t maxOutput = DefaultMaxOutput);

// Whether the bytes begin with the gzip magic number (a cheap check, not a validation).
inline bool LooksLikeGzip(ByteSpan bytes) { return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B; }

}  // namespace Gzip
}  // namespace Engine
