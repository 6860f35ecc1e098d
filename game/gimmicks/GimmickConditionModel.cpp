/*
 * Decides whether a gimmick's unlock condition is met: Always starts out met, GimmickClear is
 * tested against the given gimmicks on each CheckComplete until it passes, and other types stay
 * unmet.
 */
#include "tarn/game/gimmicks/GimmickConditionModel.h"

#include "tarn/game/gimmicks/GimmickModel.h"

namespace Tarn {

GimmickConditionModel::GimmickConditionModel(GimmickConditionType type, std::int32_t param1, std::int32_t param2,
                                             std::int32_t param3)
    : type_(type),
      param1_(param1),
      param2_(param2),
      param3_(param3),
      isCompleted_(type == GimmickConditionType::Always) {}

GimmickConditionModel::GimmickConditionModel(const GimmickMaster::Param& row)
    : GimmickConditionModel(static_cast<GimmickConditionType>(row.conditionType), row.conditionParam1,
                            row.conditionParam2, row.conditionParam3) {}

bool GimmickConditionModel::CheckGimmickClear(std::span<const std::shared_ptr<GimmickModel>> gimmicks) const {
    for (const auto& gimmick : gimmicks) {
        if (!gimmick) continue;
        if (static_cast<std::int32_t>(gimmick->Type()) == param1_ && gimmick->Id() == param2_) {
            // The first match decides, even if a later duplicate has a higher level. With
            // parameters 2, 1 and 3, a gimmick of type 2 and id 1 fails at level 2 and passes at
            // level 3.
            return gimmick->Level() >= param3_;
        }
    }
    return false;
}

bool GimmickConditionModel::CheckComplete(std::span<const std::shared_ptr<GimmickModel>> gimmicks) {
    if (isCompleted_ || type_ != GimmickConditionType::GimmickClear) return false;
    isCompleted_ = CheckGimmickClear(gimmicks);
    return isCompleted_;
}

}  // namespace Tarn
