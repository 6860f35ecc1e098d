#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// A byte string: cipher text, compressed data, hashes.
using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

// Text in this code base is UTF-8, so these only change the view; they never transcode.
inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
inline std::string ToText(ByteSpan bytes) { return std::string(bytes.begin(), bytes.end()); }
// The text before the first zero byte (zero padding of a cipher block ends the text).
inline std::string ToTextUntilZero(ByteSpan bytes) {
    std::size_t n = 0;
    while (n < bytes.size() && bytes[n] != 0) ++n;
    return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}
inline ByteSpan AsBytes(std::string_view text) {
    return ByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

inline Bytes Concat(ByteSpan a, ByteSpan b) {
    Bytes out;
    out.reserve(a.size() + b.size());
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Lower-case hexadecimal, two digits per byte.
inline std::string ToHex(ByteSpan bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(ByteSpan bytes);
inline bool IsValidUtf8(std::string_view text) { return IsValidUtf8(AsBytes(text)); }
// The bytes as UTF-8 text, each ill-formed sequence replaced by U+FFFD, so the result is always
// well-formed (decrypted or downloaded bytes may be anything).
std::string ToValidUtf8Text(ByteSpan bytes);

}  // namespace Engine
