#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "tarn/engine/codec/Bytes.h"

// DEFLATE (RFC 1951) and the gzip wrapper (RFC 1952) in portable C++, for builds without zlib
// (the browser). The desktop's Gzip goes through zlib; both read each other's streams.
namespace Engine::Deflate {

class DeflateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// CRC-32 as gzip uses it (polynomial 0xEDB88320), continuing from `crc`.
std::uint32_t Crc32(ByteSpan bytes, std::uint32_t crc = 0);

// Raw DEFLATE data of `bytes` (LZ77 with Huffman codes made for each block).
Bytes Compress(ByteSpan bytes);

// Decodes the raw DEFLATE stream at the start of `in`, appending to `out`; returns how many bytes
// of `in` it used (rounded up to a whole byte). Throws DeflateError for a truncated or corrupt
// stream, or when `out` would grow past `maxOutput` bytes.
std::size_t Inflate(ByteSpan in, Bytes& out, std::size_t maxOutput);

// One gzip member holding `bytes`.
Bytes GzipCompress(ByteSpan bytes);
// The data of every member of a gzip stream, in order (see Engine::Gzip::Decompress).
Bytes GzipDecompress(ByteSpan bytes, std::size_t maxOutput);

}  // namespace Engine::Deflate
