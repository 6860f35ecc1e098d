#pragma once
#include <cstdint>

namespace Tarn {

// The camera set-ups of the main game.
enum class CameraType : std::int32_t {
    Main = 0,
    Result = 1,
};

}  // namespace Tarn
