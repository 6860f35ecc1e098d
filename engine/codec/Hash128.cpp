#include "engine/codec/Hash128.h"

#include <xxhash.h>

namespace Engine {

Hash128 Hash128::Compute(std::string_view text) { return Compute(AsBytes(text)); }

Hash128 Hash128::Compute(ByteSpan bytes) {
    XXH128_hash_t h = XXH3_128bits(bytes.data(), bytes.size());
    return Hash128{h.high64, h.low64};
}

std::optional<Hash128> Hash128::Parse(std::string_view text) {
    if (text.size() != 32) return std::nullopt;
    std::uint64_t parts[2] = {0, 0};
    for (std::size_t i = 0; i < 32; ++i) {
        char c = text[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        parts[i / 16] = (parts[i / 16] << 4) | static_cast<std::uint64_t>(d);
    }
    return Hash128{parts[0], parts[1]};
}

std::string Hash128::ToString() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
        out[15 - i] = digits[(high >> (4 * i)) & 0xF];
        out[31 - i] = digits[(low >> (4 * i)) & 0xF];
    }
    return out;
}

}  // namespace Engine
