#include "tarn/engine/codec/Base64.h"

#include <array>
#include <bit>
#include <cstring>

namespace Engine::Base64 {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two characters for every 12 bits, so a group of three bytes is two lookups and two stores.
constexpr std::array<std::uint16_t, 4096> MakePairs() {
    std::array<std::uint16_t, 4096> t{};
    for (int i = 0; i < 4096; ++i) {
        auto first = static_cast<std::uint8_t>(kAlphabet[i >> 6]);
        auto second = static_cast<std::uint8_t>(kAlphabet[i & 63]);
        // Stored in memory order: first character at the lower address on either byte order.
        t[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(std::endian::native == std::endian::little
                                                                        ? first | (second << 8)
                                                                        : (first << 8) | second);
    }
    return t;
}
constexpr auto kPairs = MakePairs();

// One table per position in a group of four, each holding the digit already shifted to its place
// in the 24-bit group, so a group is four lookups OR-ed together. A character outside the
// alphabet sets the top bit, which survives the OR and is checked once per run of groups.
constexpr std::uint32_t kBad = 0x80000000u;
constexpr std::array<std::uint32_t, 256> MakeDigits(int shift) {
    std::array<std::uint32_t, 256> t{};
    for (auto& v : t) v = kBad;
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint32_t>(i) << shift;
    return t;
}
constexpr auto kDigit0 = MakeDigits(18);
constexpr auto kDigit1 = MakeDigits(12);
constexpr auto kDigit2 = MakeDigits(6);
constexpr auto kDigit3 = MakeDigits(0);

inline std::uint32_t Group(const unsigned char* t) {
    return kDigit0[t[0]] | kDigit1[t[1]] | kDigit2[t[2]] | kDigit3[t[3]];
}

// The three bytes of a group as one 32-bit store; the fourth byte written is garbage that the
// next group overwrites, so this is only for groups that have one after them.
inline void Store3Of4(std::uint8_t* out, std::uint32_t v) {
    std::uint32_t word = v << 8;
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    std::memcpy(out, &word, 4);
}
}  // namespace

void EncodeTo(ByteSpan in, char* out) {
    const std::uint8_t* p = in.data();
    const std::uint8_t* const whole = p + in.size() / 3 * 3;
    for (; p != whole; p += 3, out += 4) {
        const std::uint32_t v = (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
        std::memcpy(out, &kPairs[v >> 12], 2);
        std::memcpy(out + 2, &kPairs[v & 0xFFF], 2);
    }
    switch (in.size() - in.size() / 3 * 3) {
        case 1: {
            const std::uint32_t v = static_cast<std::uint32_t>(p[0]) << 16;
            std::memcpy(out, &kPairs[v >> 12], 2);
            out[2] = out[3] = '=';
            break;
        }
        case 2: {
            const std::uint32_t v = (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8);
            std::memcpy(out, &kPairs[v >> 12], 2);
            out[2] = kAlphabet[(v >> 6) & 63];
            out[3] = '=';
            break;
        }
        default: break;
    }
}

std::string Encode(ByteSpan in) {
    std::string out(EncodedSize(in.size()), '\0');
    EncodeTo(in, out.data());
    return out;
}

std::optional<std::size_t> DecodedSize(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
    return text.size() / 4 * 3 - pad;
}

bool DecodeTo(std::string_view text, std::span<std::uint8_t> out) {
    auto size = DecodedSize(text);
    if (!size || *size != out.size()) return false;
    if (text.empty()) return true;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    std::uint8_t* o = out.data();
    // Every group but the last has no padding; a '=' there is outside the alphabet.
    const std::size_t groups = text.size() / 4 - 1;
    std::uint32_t bad = 0;
    for (std::size_t g = 0; g < groups; ++g, t += 4, o += 3) {
        const std::uint32_t v = Group(t);
        bad |= v;
        Store3Of4(o, v);
    }
    if (bad & kBad) return false;

    const std::size_t pad = text.size() / 4 * 3 - *size;
    std::uint32_t v = kDigit0[t[0]] | kDigit1[t[1]];
    if (pad < 2) v |= kDigit2[t[2]];
    if (pad < 1) v |= kDigit3[t[3]];
    if (v & kBad) return false;
    // Non-zero bits under the padding would make two texts decode to the same bytes.
    if ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0)) return false;
    o[0] = static_cast<std::uint8_t>(v >> 16);
    if (pad < 2) o[1] = static_cast<std::uint8_t>(v >> 8);
    if (pad < 1) o[2] = static_cast<std::uint8_t>(v);
    return true;
}

std::optional<Bytes> Decode(std::string_view text) {
    auto size = DecodedSize(text);
    if (!size) return std::nullopt;
    Bytes out(*size);
    if (!DecodeTo(text, out)) return std::nullopt;
    return out;
}

}  // namespace Engine::Base64
