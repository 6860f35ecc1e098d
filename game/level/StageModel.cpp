/*
 * Builds the data side of one stage from the stage and gimmick tables: a pile with two unlimited
 * items and a gimmick list whose first element is the goal. The debug configuration may swap the
 * number used for table lookups. Once the list is complete, unlock conditions are tested against
 * it, and then the gimmick that sums speed offsets is given those that supply them.
 */
#include "tarn/game/level/StageModel.h"

#include "tarn/engine/core/Log.h"
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/data/GimmickKind.h"
#include "tarn/game/data/GimmickMasterExtension.h"
#include "tarn/game/data/MasterDataManager.h"
#include "tarn/game/data/StageMasterExtension.h"

namespace Tarn {

namespace {
// The constructor below reports tables that are missing.
std::shared_ptr<const StageMaster> RunStageTable() {
    MasterDataManager* manager = MasterDataManager::Instance();
    return manager ? manager->Stage() : nullptr;
}
std::shared_ptr<const GimmickMaster> RunGimmickTable() {
    MasterDataManager* manager = MasterDataManager::Instance();
    return manager ? manager->Gimmick() : nullptr;
}

// Only a positive fixed id overrides. With debug on and 7 fixed, stage 3 reads its gimmicks and
// its row as 7 while Id() still returns 3.
std::int32_t LookupNumber(std::int32_t id) {
    const DebugConfig* debug = DebugConfig::Instance();
    if (debug && debug->IsOn() && debug->FixedStageId() > 0) return debug->FixedStageId();
    return id;
}
}  // namespace

StageModel::StageModel(std::int32_t id) : StageModel(id, RunStageTable(), RunGimmickTable()) {}

// Either table may be null: the error is logged and construction goes on. With both null the list
// holds just an empty goal.
StageModel::StageModel(std::int32_t id, std::shared_ptr<const StageMaster> stages,
                       std::shared_ptr<const GimmickMaster> gimmicks)
    : id_(id), defaultItemStock_(std::make_shared<ItemStockModel>(false)) {
    const std::int32_t lookup = LookupNumber(id);

    defaultItemStock_->SetNewItem(std::make_shared<ItemModel>(1, 0, ItemStockModel::Unlimited));
    defaultItemStock_->SetNewItem(std::make_shared<ItemModel>(2, 0, ItemStockModel::Unlimited));

    gimmicks_.reserve(gimmicks ? gimmicks->param.size() + 1 : 1);
    gimmicks_.push_back(nullptr);  // the goal's place
    if (gimmicks) {
        // The table holds no goal rows (refused when it loads): the goal is made from the stage row.
        for (const GimmickMaster::Param* row : GimmickMasterExtension::GetInitializeParams(*gimmicks)) {
            gimmicks_.push_back(std::make_shared<GimmickModel>(gimmicks, lookup, static_cast<GimmickType>(row->type),
                                                               row->id, row->level));
        }
    } else {
        Engine::Log::Error("StageModel: the gimmick table is not loaded; the stage has no gimmicks");
    }

    const StageMaster::Param* row = stages ? StageMasterExtension::GetParam(*stages, lookup) : nullptr;
    // Without a row this falls back to the number looked up, so it need not name an existing row.
    rowId_ = row ? row->id : lookup;
    if (row) {
        gimmicks_[0] = std::make_shared<GimmickModel>(*row);
    } else {
        // Already logged by the lookup or above; an empty goal keeps callers that expect one safe.
        if (!stages) Engine::Log::Error("StageModel: the stage table is not loaded");
        StageMaster::Param empty;
        empty.id = lookup;
        gimmicks_[0] = std::make_shared<GimmickModel>(empty);
    }

    // Must follow the filling of element 0, because the pass dereferences each element and the
    // goal's place starts out null.
    CheckUnlock();

    std::shared_ptr<GimmickModel> money;
    GimmickModel::List machines;
    for (const auto& gimmick : gimmicks_) {
        const GimmickKind& kind = GimmickKinds::Of(gimmick->Type());
        // The first match in list order wins; later ones are not given the machines.
        if (!money && kind.addsUpSpeedOffsets) money = gimmick;
        if (kind.givesSpeedOffset) machines.push_back(gimmick);
    }
    if (money) money->SetObserveGimmick(std::move(machines));
}

void StageModel::CheckUnlock() {
    for (const auto& gimmick : gimmicks_) gimmick->CheckUnlock(gimmicks_);
}

}  // namespace Tarn
