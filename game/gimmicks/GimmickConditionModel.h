#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "tarn/game/data/GimmickMaster.h"
#include "tarn/game/gimmicks/GimmickConditionType.h"

namespace Tarn {

class GimmickModel;

// The unlock condition of one gimmick level. Once met it stays met; a new level brings a new
// condition object.
class GimmickConditionModel {
public:
    GimmickConditionModel(GimmickConditionType type, std::int32_t param1, std::int32_t param2, std::int32_t param3);
    // From a gimmick table row's condition columns.
    explicit GimmickConditionModel(const GimmickMaster::Param& row);

    GimmickConditionType Type() const { return type_; }
    // For GimmickClear: the gimmick type, id and level to wait for.
    std::int32_t Param1() const { return param1_; }
    std::int32_t Param2() const { return param2_; }
    std::int32_t Param3() const { return param3_; }
    bool IsCompleted() const { return isCompleted_; }

    // The first gimmick of type Param1 and id Param2 has reached level Param3; false when the
    // stage has no such gimmick.
    bool CheckGimmickClear(std::span<const std::shared_ptr<GimmickModel>> gimmicks) const;
    // Tests a GimmickClear condition that is not met yet and stores the answer. True only when
    // this call met it.
    bool CheckComplete(std::span<const std::shared_ptr<GimmickModel>> gimmicks);

private:
    GimmickConditionType type_;
    std::int32_t param1_;
    std::int32_t param2_;
    std::int32_t param3_;
    bool isCompleted_;
};

}  // namespace Tarn
