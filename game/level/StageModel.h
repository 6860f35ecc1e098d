#pragma once
#include <cstdint>
#include <memory>

#include "tarn/game/data/GimmickMaster.h"
#include "tarn/game/data/StageMaster.h"
#include "tarn/game/gimmicks/GimmickModel.h"
#include "tarn/game/stage/ItemStockModel.h"

namespace Tarn {

// One stage: its number, its own pile and its gimmicks, the goal first.
class StageModel {
public:
    // Stage `id` from the run's tables (MasterDataManager).
    explicit StageModel(std::int32_t id);
    // Stage `id` from the given tables, which the models keep alive.
    StageModel(std::int32_t id, std::shared_ptr<const StageMaster> stages, std::shared_ptr<const GimmickMaster> gimmicks);

    StageModel(const StageModel&) = delete;
    StageModel& operator=(const StageModel&) = delete;

    // The stage number asked for, even when the debug configuration plays another row.
    std::int32_t Id() const { return id_; }
    // The id of the stage row played (the last row past the end of the table).
    std::int32_t RowId() const { return rowId_; }
    const std::shared_ptr<ItemStockModel>& DefaultItemStock() const { return defaultItemStock_; }
    // Element 0 is the goal; then one gimmick per (type, id) of the gimmick table, in table order.
    const GimmickModel::List& Gimmicks() const { return gimmicks_; }

    // Lets every gimmick test its unlock condition against the others, in order.
    void CheckUnlock();

private:
    std::int32_t id_;
    std::int32_t rowId_ = 0;
    std::shared_ptr<ItemStockModel> defaultItemStock_;
    GimmickModel::List gimmicks_;
};

}  // namespace Tarn
