#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/codec/Bytes.h"

namespace Engine::Base64 {

// Standard alphabet (RFC 4648 section 4) with '=' padding.
std::string Encode(ByteSpan bytes);
inline std::string Encode(std::string_view text) { return Encode(AsBytes(text)); }

// Strict decoding of what Encode writes: the standard alphabet, a length that is a multiple of
// four, padding only at the end and unused bits zero. Anything else (white space included) is
// rejected with nullopt.
std::optional<Bytes> Decode(std::string_view text);

}  // namespace Engine::Base64
