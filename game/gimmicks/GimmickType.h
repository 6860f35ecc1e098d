#pragma once
#include <cstdint>

namespace Tarn {

// Kinds of stage installation. The values are stored in the gimmick table: never renumber. What
// sets each kind apart is its GimmickKind (game/gimmicks/GimmickKinds.cpp; docs/adding-a-gimmick.md).
enum class GimmickType : std::int32_t {
    Invalid = 0,
    Goal = 1,
    Money = 2,
    Gold = 3,
    RunningMachine = 4,
};

}  // namespace Tarn
