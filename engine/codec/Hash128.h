#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tarn/engine/codec/Bytes.h"

namespace Engine {

// A 128-bit content hash (XXH3-128). Its text is 32 lower-case hexadecimal digits, the high
// 64 bits first.
struct Hash128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    static Hash128 Compute(std::string_view text);
    static Hash128 Compute(ByteSpan bytes);
    // Exactly 32 hexadecimal digits (either case); nullopt for anything else.
    static std::optional<Hash128> Parse(std::string_view text);

    std::string ToString() const;
    // The all-zero value is what an unset hash reads as.
    bool isValid() const { return high != 0 || low != 0; }

    bool operator==(const Hash128&) const = default;
    auto operator<=>(const Hash128&) const = default;
};

}  // namespace Engine
