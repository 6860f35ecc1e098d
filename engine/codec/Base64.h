#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tarn/engine/codec/Bytes.h"

namespace Engine::Base64 {

// Standard alphabet (RFC 4648 section 4) with '=' padding.
std::string Encode(ByteSpan bytes);
inline std::string Encode(std::string_view text) { return Encode(AsBytes(text)); }
// The length of the text of `byteCount` bytes.
constexpr std::size_t EncodedSize(std::size_t byteCount) { return (byteCount + 2) / 3 * 4; }
// Writes exactly EncodedSize(bytes.size()) characters to `out`, which must not overlap `bytes`.
void EncodeTo(ByteSpan bytes, char* out);

// Strict decoding of what Encode writes: the standard alphabet, a length that is a multiple of
// four, padding only at the end and unused bits zero. Anything else (white space included) is
// rejected with nullopt.
std::optional<Bytes> Decode(std::string_view text);
// The number of bytes `text` decodes to, from its length and padding alone; nullopt when the
// length is not a multiple of four. The characters themselves are checked by DecodeTo.
std::optional<std::size_t> DecodedSize(std::string_view text);
// Decodes into `out`, whose size must be DecodedSize(text); false (with `out` overwritten)
// wherever Decode would give nullopt.
bool DecodeTo(std::string_view text, std::span<std::uint8_t> out);

}  // namespace Engine::Base64
