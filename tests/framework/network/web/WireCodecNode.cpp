// The server's side of the wire format for the tests that run under node: node's own crypto and
// zlib, so that the browser build's client is still checked by an implementation other than its
// own codec.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "tarn/tools/tarn-devserver/WireCodec.h"

namespace {

// The operations of tarn_wire_node, by number.
enum class Op { Hmac = 0, Gzip = 1, Gunzip = 2, Encrypt = 3, Decrypt = 4, Random = 5, FromBase64 = 6, ToBase64 = 7 };

}  // namespace

// Returns a malloc'd buffer (its size in *outLength), or null when node refused the input.
EM_JS(std::uint8_t*, tarn_wire_node, (int op, const char* a, int aLength, const char* b, int bLength,
                                      const char* c, int cLength, double limit, int* outLength), {
    const crypto = require('crypto');
    const zlib = require('zlib');
    const bytes = (p, n) => Buffer.from(HEAPU8.slice(p, p + n));
    const A = bytes(a, aLength), B = bytes(b, bLength), C = bytes(c, cLength);
    let out;
    try {
        switch (op) {
        case 0: out = crypto.createHmac('sha256', A).update(B).digest(); break;
        case 1: out = zlib.gzipSync(A); break;
        case 2: out = zlib.gunzipSync(A, {maxOutputLength: Math.min(limit, require('buffer').kMaxLength)}); break;
        case 3:
        case 4: {
            const cipher = op == 3 ? crypto.createCipheriv('aes-256-cbc', A, B) : crypto.createDecipheriv('aes-256-cbc', A, B);
            out = Buffer.concat([cipher.update(C), cipher.final()]);
            break;
        }
        case 5: out = crypto.randomBytes(aLength); break;
        case 6: out = Buffer.from(A.toString('latin1'), 'base64'); break;
        case 7: out = Buffer.from(A.toString('base64'), 'latin1'); break;
        }
    } catch (e) {
        return 0;
    }
    const p = _malloc(Math.max(out.length, 1));
    HEAPU8.set(out, p);
    HEAP32[outLength >> 2] = out.length;
    return p;
});

namespace Tarn::DevServer::Wire {

namespace {

std::optional<std::string> Node(Op op, std::string_view a, std::string_view b = {}, std::string_view c = {},
                                double limit = 0) {
    int length = 0;
    std::uint8_t* out = tarn_wire_node(static_cast<int>(op), a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                       c.data(), static_cast<int>(c.size()), limit, &length);
    if (!out) return std::nullopt;
    std::string result(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
    std::free(out);
    return result;
}

std::string Must(std::optional<std::string> value, const char* what) {
    if (!value) throw std::runtime_error(what);
    return std::move(*value);
}

}  // namespace

std::string HmacSha256(std::string_view key, std::string_view data) { return Must(Node(Op::Hmac, key, data), "HMAC"); }

bool DigestEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string Base64Encode(std::string_view raw) { return Must(Node(Op::ToBase64, raw), "Base64"); }

std::optional<std::string> Base64DecodeChecked(std::string_view text) { return Node(Op::FromBase64, text); }

std::string Gzip(std::string_view data) { return Must(Node(Op::Gzip, data), "gzip"); }

// node also reads concatenated members where zlib's single stream stops; the tests send single ones.
std::optional<std::string> Gunzip(std::string_view data, std::size_t maxOutput) {
    return Node(Op::Gunzip, data, {}, {}, static_cast<double>(maxOutput));
}

std::optional<std::string> AesCbc(bool encrypt, std::string_view iv, std::string_view data, std::string_view sharedKey) {
    if (sharedKey.size() < 32 || iv.size() != 16) return std::nullopt;
    return Node(encrypt ? Op::Encrypt : Op::Decrypt, sharedKey.substr(0, 32), iv, data);
}

std::string RandomBytes(std::size_t n) { return Must(Node(Op::Random, std::string(n, '\0')), "random bytes"); }

}  // namespace Tarn::DevServer::Wire
