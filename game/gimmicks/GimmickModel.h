#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tarn/game/data/GimmickMaster.h"
#include "tarn/game/data/StageMaster.h"
#include "tarn/game/gimmicks/GimmickConditionModel.h"
#include "tarn/game/gimmicks/GimmickType.h"
#include "tarn/game/stage/ItemImportModel.h"
#include "tarn/game/stage/ItemStockModel.h"

namespace Tarn {

// One stage installation: its level, its unlock condition, what it wants for the next level and
// its output pile. Everything that depends on the level comes from the gimmick table row of
// (type, id, level) and is rebuilt by Refresh(). The goal is the exception: it is built from the
// stage row and has no gimmick table row.
//
// The condition, the imports and the output pile are shared objects: the scene components bound
// to them may outlive the stage model by the frame in which the stage is replaced, and value
// watches tell a rebuilt import from the previous one by identity.
class GimmickModel {
public:
    using List = std::vector<std::shared_ptr<GimmickModel>>;

    // A gimmick of the run's gimmick table (MasterDataManager).
    GimmickModel(std::int32_t stageId, GimmickType type, std::int32_t id, std::int32_t level);
    // A gimmick of the given table, which the model keeps alive.
    GimmickModel(std::shared_ptr<const GimmickMaster> table, std::int32_t stageId, GimmickType type, std::int32_t id,
                 std::int32_t level);
    // The goal of a stage row: level 0, id 1, never locked, wanting the row's items with the
    // infinite flag; its import opens once money gimmick 1 reaches level 1.
    explicit GimmickModel(const StageMaster::Param& stageRow);

    GimmickModel(const GimmickModel&) = delete;
    GimmickModel& operator=(const GimmickModel&) = delete;

    std::int32_t StageId() const { return stageId_; }
    GimmickType Type() const { return type_; }
    std::int32_t Id() const { return id_; }
    std::int32_t Level() const { return level_; }
    bool IsLevelMax() const { return isLevelMax_; }
    float SpeedOffset() const { return speedOffset_; }
    // False for the goal, whose import list looks different.
    bool IsUseLevelupUI() const { return isUseLevelupUI_; }
    const std::shared_ptr<GimmickConditionModel>& Condition() const { return condition_; }
    const std::shared_ptr<ItemStockModel>& ItemStock() const { return itemStock_; }
    const std::shared_ptr<ItemImportModel>& ItemImport() const { return itemImport_; }
    // The gimmicks whose SpeedOffset this one adds up (empty unless set).
    const List& ObserveGimmicks() const { return observeGimmicks_; }
    // Gold gimmicks from level 1: the bills wanted before each helicopter run; otherwise null.
    const std::shared_ptr<ItemImportModel>& EnergyItemImport() const { return energyItemImport_; }

    // Hidden and closed: not built, condition not met. The goal is never locked.
    bool IsLocked() const;
    // The item type the current level produces; 0 when none (and for the goal).
    std::int32_t ProduceItemType() const;
    // Seconds between two produced items: the row's interval less SpeedOffset, never below 0.
    float ProduceInterval() const;

    // Rebuilds what depends on the level: row, condition, output pile capacity, a fresh import,
    // IsLevelMax and, for gold, the energy import (keeping its delivered bills and stop flag).
    void Refresh();
    void SetLevel(std::int32_t level);
    // One level up; the goal has no levels and stays as it is.
    void Levelup();
    // Tests a GimmickClear condition that is not met yet against the stage's gimmicks.
    void CheckUnlock(std::span<const std::shared_ptr<GimmickModel>> gimmicks);
    void SetSpeedOffset(float offset) { speedOffset_ = offset; }
    void SetObserveGimmick(List gimmicks) { observeGimmicks_ = std::move(gimmicks); }

private:
    void RefreshEnergyImport();

    std::shared_ptr<const GimmickMaster> table_;
    const GimmickMaster::Param* master_ = nullptr;  // row of (type, id, level) in table_

    std::int32_t stageId_ = 0;
    GimmickType type_ = GimmickType::Invalid;
    std::int32_t id_ = 0;
    std::int32_t level_ = 0;
    bool isLevelMax_ = false;
    float speedOffset_ = 0;
    bool isUseLevelupUI_ = true;
    bool isStageGoal_ = false;
    std::shared_ptr<GimmickConditionModel> condition_;
    std::shared_ptr<ItemStockModel> itemStock_;
    std::shared_ptr<ItemImportModel> itemImport_;
    List observeGimmicks_;
    std::shared_ptr<ItemImportModel> energyItemImport_;
};

}  // namespace Tarn
