#pragma once
#include <cstdint>

namespace Tarn {

// Kinds of stage installation. The values are stored in the gimmick table: never renumber.
enum class GimmickType : std::int32_t {
    Invalid = 0,
    Goal = 1,
    Money = 2,
    Gold = 3,
    RunningMachine = 4,
};

}  // namespace Tarn
