#include "tarn/engine/codec/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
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

    // zlib inflates straight into the result. The last member's trailer holds its size (modulo
    // 2^32), so one member, the usual case, needs one allocation; the guess is bounded by what
    // DEFLATE can expand to and by the limit, so a lying trailer cannot make a small stream
    // reserve much. One byte beyond the limit tells "exactly the limit" from "more".
    const std::size_t limit = maxOutput == SIZE_MAX ? maxOutput : maxOutput + 1;
    std::size_t guess = 0;
    if (in.size() >= 18) {
        const std::uint8_t* t = in.data() + in.size() - 4;
        guess = static_cast<std::size_t>(t[0]) | (static_cast<std::size_t>(t[1]) << 8) |
                (static_cast<std::size_t>(t[2]) << 16) | (static_cast<std::size_t>(t[3]) << 24);
    }
    guess = std::min({std::max<std::size_t>(guess, 1024), in.size() * 1032, limit});
    Bytes out(guess);
    std::size_t produced = 0;

    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    for (;;) {
        if (produced == out.size()) {
            if (out.size() >= limit) break;
            out.resize(std::min(std::max<std::size_t>(out.size() * 2, 16384), limit));
        }
        const std::size_t room = std::min<std::size_t>(out.size() - produced, 0xFFFFFFFFu);
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(room);
        int rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t got = room - z.avail_out;
        produced += got;
        if (produced > maxOutput) break;
        if (rc == Z_STREAM_END) {
            if (z.avail_in == 0) {
                out.resize(produced);
                if (out.capacity() > 2 * produced + 4096) out.shrink_to_fit();
                return out;
            }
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
    throw GzipError("gzip data decompresses to more than " + std::to_string(maxOutput) + " bytes");
}

}  // namespace Engine::Gzip
