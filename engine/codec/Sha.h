#pragma once
#include <cstddef>

#include "tarn/engine/codec/Bytes.h"

// SHA-1 and SHA-256 with HMAC and PBKDF2 in portable C++, for builds without a crypto library
// (the browser). The desktop's Cipher functions go through OpenSSL; both give the same bytes.
namespace Engine::Sha {

Bytes Sha1(ByteSpan data);    // 20 bytes
Bytes Sha256(ByteSpan data);  // 32 bytes

Bytes HmacSha1(ByteSpan key, ByteSpan data);
Bytes HmacSha256(ByteSpan key, ByteSpan data);

// PBKDF2 (RFC 8018) with HMAC-SHA1; `iterations` must be at least 1.
Bytes Pbkdf2HmacSha1(ByteSpan password, ByteSpan salt, int iterations, std::size_t length);

}  // namespace Engine::Sha
