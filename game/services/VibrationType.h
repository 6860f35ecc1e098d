/*
 * Three strengths, which Vibration::GetVibrationValue turns into platform numbers.
 */
#pragma once
#include <cstdint>

namespace Tarn {

enum class VibrationType : std::int32_t {
    Short = 0,
    Middle = 1,
    Long = 2,
};

}  // namespace Tarn
