#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The game server's side of the wire format, written straight on OpenSSL and zlib so that it
// checks the client rather than repeating it: body = gzip(Base64(IV ‖ AES-256-CBC(JSON))), signed
// with HMAC-SHA256 (lower-case hex) under the whole shared key; the cipher key is its first 32
// characters.
namespace Tarn::DevServer::Wire {

using Bytes = std::vector<std::uint8_t>;

std::string HmacHex(std::string_view key, std::string_view data);
bool DigestEquals(std::string_view a, std::string_view b);  // constant time for equal lengths

std::string Base64Encode(std::string_view raw);
std::optional<std::string> Base64Decode(std::string_view text);  // strict: no white space

std::string Gzip(std::string_view data);
// Fails on anything that is not one complete gzip stream, or that would exceed `maxOutput`.
std::optional<std::string> Gunzip(std::string_view data, std::size_t maxOutput);

// Null when the key is shorter than 32 characters.
std::optional<std::string> Encrypt(std::string_view plain, std::string_view sharedKey);
std::optional<std::string> Decrypt(std::string_view ivAndCipher, std::string_view sharedKey);

std::string RandomBytes(std::size_t n);
std::string RandomToken(std::size_t length);  // [A-Za-z0-9]

// The primitives under the format, supplied by the one backend file of each place the server's
// side runs (OpenSSL and zlib here). The key is the shared key, of which the first 32 bytes are
// the AES-256 key; null when it is shorter or the IV is not 16 bytes.
std::string HmacSha256(std::string_view key, std::string_view data);
std::optional<std::string> AesCbc(bool encrypt, std::string_view iv, std::string_view data, std::string_view sharedKey);
// Text already checked to hold only the Base64 alphabet with padding at the end.
std::optional<std::string> Base64DecodeChecked(std::string_view text);

// The whole encoding of a JSON text, and its inverse (null on any failure).
std::optional<std::string> EncodeBody(std::string_view json, std::string_view sharedKey);
std::optional<std::string> DecodeBody(std::string_view body, std::string_view sharedKey, std::size_t maxOutput = 1 << 20);

}  // namespace Tarn::DevServer::Wire
