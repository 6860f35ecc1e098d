#pragma once
#include <cstdint>

namespace Tarn {

// Kinds of unlock condition. The values are stored in the gimmick table: never renumber.
enum class GimmickConditionType : std::int32_t {
    Always = 0,
    // Another gimmick (type, id) has reached a level.
    GimmickClear = 1,
    // Never met: keeps a gimmick shut on stages before its unlock stage.
    Max = 99,
};

}  // namespace Tarn
