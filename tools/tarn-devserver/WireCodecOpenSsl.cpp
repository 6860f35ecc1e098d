/*
 * Supplies the primitives of the wire format from OpenSSL and zlib: digests, Base64, gzip,
 * AES-256-CBC and random bytes. Input that cannot be decoded is answered with null, while a
 * failure to compress or to get random bytes throws. Each function sets up and releases its own
 * library state, so calls share nothing here.
 */
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <memory>
#include <stdexcept>

#include "tarn/tools/tarn-devserver/WireCodec.h"

namespace Tarn::DevServer::Wire {

namespace {
const unsigned char* U(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
}  // namespace

std::string HmacSha256(std::string_view key, std::string_view data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), U(data), data.size(), mac, &len);
    return std::string(reinterpret_cast<const char*>(mac), len);
}

bool DigestEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Base64Encode(std::string_view raw) {
    // Four characters for every three bytes begun: 16 bytes give 4 * (18 / 3) = 24.
    std::string out(4 * ((raw.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), U(raw), static_cast<int>(raw.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::string> Base64DecodeChecked(std::string_view text) {
    std::string out(3 * text.size() / 4, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), U(text), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes, so these come off again: "QQ==" decodes to 3
    // bytes, of which 1 is real.
    std::size_t pads = 0;
    if (!text.empty() && text.back() == '=') ++pads;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++pads;
    out.resize(static_cast<std::size_t>(n) - pads);
    return out;
}

std::string Gzip(std::string_view data) {
    z_stream z{};
    // 15 is the largest window; adding 16 asks zlib for a gzip header and trailer instead of its
    // own. Gunzip uses the same sum, so it accepts gzip only.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // Room for the worst case, since deflate is called once and must finish in that call.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 32, '\0');
    z.next_in = const_cast<Bytef*>(U(data));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    deflateEnd(&z);
    // Tested after deflateEnd, so that the zlib state is released before the throw.
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(z.total_out);
    return out;
}

std::optional<std::string> Gunzip(std::string_view data, std::size_t maxOutput) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;
    z.next_in = const_cast<Bytef*>(U(data));
    z.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char chunk[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(chunk, sizeof chunk - z.avail_out);
        // Checked after each chunk, so a small body that expands hugely is dropped at most one
        // chunk (16384 bytes) past the limit.
        if (out.size() > maxOutput) {
            rc = Z_MEM_ERROR;
            break;
        }
        // Input used up with room left in the chunk means the stream stops early. A full chunk
        // goes round again, as zlib may still hold output.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // truncated
    }
    // Bytes left over after the end of the stream also make it fail.
    bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) return std::nullopt;
    return out;
}

std::optional<std::string> AesCbc(bool encrypt, std::string_view iv, std::string_view data, std::string_view sharedKey) {
    // EVP reads 32 key bytes and 16 IV bytes through bare pointers, so the lengths must be settled
    // first.
    if (sharedKey.size() < 32 || iv.size() != 16) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, U(sharedKey), U(iv), encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Encryption pads to the next whole block, adding 1 to 16 bytes: 20 bytes become 32.
    std::string out(data.size() + 32, '\0');
    int n1 = 0, n2 = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n1, U(data), static_cast<int>(data.size())) != 1)
        return std::nullopt;
    // When decrypting, this step checks the padding, so a damaged text or a wrong key usually
    // fails here.
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n1, &n2) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(n1 + n2));
    return out;
}

std::string RandomBytes(std::size_t n) {
    std::string out(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
        throw std::runtime_error("no random bytes");
    return out;
}

}  // namespace Tarn::DevServer::Wire
