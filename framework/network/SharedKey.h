#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace QV::Network {

// The cipher key taken from a shared key: its first 32 characters, which must be ASCII (so they
// are exactly 32 bytes: AES-256). None when the shared key is shorter or those are not ASCII.
inline std::optional<std::string> CipherKeyOf(std::string_view sharedKey) {
    constexpr std::size_t kLength = 32;
    if (sharedKey.size() < kLength) return std::nullopt;
    for (std::size_t i = 0; i < kLength; ++i)
        if (static_cast<unsigned char>(sharedKey[i]) >= 0x80) return std::nullopt;
    return std::string(sharedKey.substr(0, kLength));
}

}  // namespace QV::Network
