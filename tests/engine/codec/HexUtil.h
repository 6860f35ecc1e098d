/*
 * Turns pairs of hex digits of either case into bytes, high digit first: "7f" gives 7 << 4 | 15,
 * which is 127.
 */
#pragma once
#include <string_view>

#include "tarn/engine/codec/Bytes.h"

namespace TestHex {

inline Engine::Bytes FromHex(std::string_view hex) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return c - 'A' + 10;
    };
    Engine::Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    }
    return out;
}

}  // namespace TestHex
