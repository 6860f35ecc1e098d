/*
 * Turns bytes into a 128-bit content hash with xxHash and converts that value to and from its
 * 32-digit text. Parse reverses ToString because both put the high half first; upper-case input
 * parses too, but prints back in lower case.
 */
#include "tarn/engine/codec/Hash128.h"

#include <xxhash.h>

#include <array>

namespace Engine {

Hash128 Hash128::Compute(std::string_view text) { return Compute(AsBytes(text)); }

Hash128 Hash128::Compute(ByteSpan bytes) {
    XXH128_hash_t h = XXH3_128bits(bytes.data(), bytes.size());
    return Hash128{h.high64, h.low64};
}

namespace {
// Digit values, with the top bit for anything that is not a hexadecimal digit: a text is parsed
// with one lookup per character and a single check at the end.
constexpr std::uint8_t kNotHex = 0x80;
constexpr std::array<std::uint8_t, 256> MakeHexDigits() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) v = kNotHex;
    for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 6; ++i) t['a' + i] = t['A' + i] = static_cast<std::uint8_t>(10 + i);
    return t;
}
constexpr auto kHexDigits = MakeHexDigits();

// Valid digits are at most 0x0F, so OR-ing table values into `bad` sets its top bit only when some
// character was not hexadecimal.
std::uint64_t Parse16(const unsigned char* text, std::uint8_t& bad) {
    std::uint64_t v = 0;
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t d = kHexDigits[text[i]];
        bad |= d;
        v = (v << 4) | (d & 0x0F);
    }
    return v;
}
}  // namespace

std::optional<Hash128> Hash128::Parse(std::string_view text) {
    if (text.size() != 32) return std::nullopt;
    // Unsigned characters keep bytes from 0x80 up from becoming negative table indexes.
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    std::uint8_t bad = 0;
    const std::uint64_t high = Parse16(t, bad);
    const std::uint64_t low = Parse16(t + 16, bad);
    if (bad & kNotHex) return std::nullopt;
    return Hash128{high, low};
}

std::string Hash128::ToString() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(32, '0');
    // Nibble i counts from the least significant, so it is written from the right: a low half of
    // 0x1F ends the text in "1f".
    for (int i = 0; i < 16; ++i) {
        out[15 - i] = digits[(high >> (4 * i)) & 0xF];
        out[31 - i] = digits[(low >> (4 * i)) & 0xF];
    }
    return out;
}

}  // namespace Engine
