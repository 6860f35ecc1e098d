/*
 * Decides a sound's source, its volume factor and its address folder.
 */
#pragma once
#include <cstdint>

namespace Tarn {

enum class SoundType : std::int32_t {
    BGM = 0,
    SE = 1,
    Environment = 2,
};

}  // namespace Tarn
