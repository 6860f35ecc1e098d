/*
 * Checks bytes for well-formed UTF-8 and repairs those that are not. Both public functions step
 * through the input by the length SequenceLength reports, so they agree on what is well-formed.
 * When it reports 0, one answers false and the other writes a replacement mark.
 */
#include "tarn/engine/codec/Bytes.h"

#include <cstring>

namespace Engine {

namespace {
// Length of the well-formed sequence at s[i], or 0 when it is ill-formed.
std::size_t SequenceLength(ByteSpan s, std::size_t i) {
    std::uint8_t c = s[i];
    if (c < 0x80) return 1;
    std::size_t len;
    std::uint32_t cp;
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else return 0;
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        std::uint8_t cc = s[i + k];
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach.
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}
}  // namespace

bool IsValidUtf8(ByteSpan s) {
    // Names and keys are mostly ASCII: skip runs of it eight bytes at a time.
    std::size_t i = 0;
    for (std::uint64_t word; i + 8 <= s.size(); i += 8) {
        std::memcpy(&word, s.data() + i, 8);
        // Leaves i at this word, so the loop below examines it byte by byte.
        if (word & 0x8080808080808080ull) break;
    }
    while (i < s.size()) {
        std::size_t len = SequenceLength(s, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string ToValidUtf8Text(ByteSpan s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = SequenceLength(s, i);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            // Skips a single byte, so a cut-off E2 82 gives two marks and a valid character after
            // a bad byte survives.
            ++i;
        } else {
            out.append(reinterpret_cast<const char*>(s.data() + i), len);
            i += len;
        }
    }
    return out;
}

}  // namespace Engine
