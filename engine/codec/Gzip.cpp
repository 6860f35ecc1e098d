#include "engine/codec/Gzip.h"

#include <zlib.h>

#include <string>

namespace Engine::Gzip {

namespace {
constexpr int kGzipWindow = 15 + 16;  // zlib's marker for the gzip wrapper
}

Bytes Compress(ByteSpan in) {
    if (in.size() > 0x7FFFFFFFu) throw GzipError("The data is too large to compress in one piece");
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw GzipError("Cannot start the gzip compressor");
    }
    Bytes out(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    std::size_t produced = z.total_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw GzipError("gzip compression failed");
    out.resize(produced);
    return out;
}

Bytes Decompress(ByteSpan in, std::size_t maxOutput) {
    if (!LooksLikeGzip(in)) throw GzipError("The data is not a gzip stream");
    if (in.size() > 0xFFFFFFFFu) throw GzipError("The gzip stream is too large");
    z_stream z{};
    if (inflateInit2(&z, kGzipWindow) != Z_OK) throw GzipError("Cannot start the gzip decompressor");
    struct Ender {
        z_stream* z;
        ~Ender() { inflateEnd(z); }
    } ender{&z};

    Bytes out;
    std::uint8_t chunk[16384];
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    for (;;) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        int rc = inflate(&z, Z_NO_FLUSH);
        std::size_t got = sizeof chunk - z.avail_out;
        if (out.size() + got > maxOutput) {
            throw GzipError("gzip data decompresses to more than " + std::to_string(maxOutput) + " bytes");
        }
        out.insert(out.end(), chunk, chunk + got);
        if (rc == Z_STREAM_END) {
            if (z.avail_in == 0) return out;
            // Another member may follow (RFC 1952 allows a series); anything else is damage.
            if (!LooksLikeGzip(ByteSpan(z.next_in, z.avail_in))) {
                throw GzipError("Unexpected data after the end of the gzip stream");
            }
            if (inflateReset(&z) != Z_OK) throw GzipError("Cannot restart the gzip decompressor");
            continue;
        }
        if (rc == Z_OK) continue;
        if (rc == Z_BUF_ERROR && z.avail_in == 0) throw GzipError("The gzip stream is truncated");
        if (rc == Z_BUF_ERROR && got > 0) continue;
        throw GzipError(std::string("The gzip stream is corrupt: ") + (z.msg ? z.msg : "unknown error"));
    }
}

}  // namespace Engine::Gzip
