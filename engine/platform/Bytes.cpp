/*
 * Checks that bytes are well-formed UTF-8 by decoding each sequence and testing the code point it
 * yields; an empty span is valid.
 */
#include "engine/platform/Bytes.h"

namespace Engine {

bool IsValidUtf8(ByteSpan s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        std::uint8_t c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t cp;
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        // A sequence cut off by the end is invalid, and s[i + k] stays in bounds.
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            std::uint8_t cc = s[i + k];
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Indexed by length to refuse overlong forms: C0 80 decodes to 0, below the 0x80 that two
        // bytes need.
        static constexpr std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

}  // namespace Engine
