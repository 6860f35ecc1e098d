/*
 * Derives a gimmick's condition, import, pile capacity and maximum-level flag from its table row.
 * Construction, SetLevel and Levelup all end in Refresh, which looks the row up again and replaces
 * the condition and import objects, while the output pile is kept and updated in place. The goal
 * stands apart: its constructor sets everything up from the stage row, and Refresh leaves it
 * alone.
 */
#include "tarn/game/gimmicks/GimmickModel.h"

#include <algorithm>

#include "tarn/engine/core/Log.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/data/GimmickKind.h"
#include "tarn/game/data/GimmickMasterExtension.h"
#include "tarn/game/data/MasterDataManager.h"
#include "tarn/game/data/StageMasterExtension.h"

namespace Tarn {

namespace {
constexpr std::int32_t BillType = 1;

// A null result is allowed: Refresh then finds no row and takes its fallback branch.
std::shared_ptr<const GimmickMaster> RunGimmickTable() {
    MasterDataManager* manager = MasterDataManager::Instance();
    if (!manager || !manager->Gimmick()) {
        Engine::Log::Error("GimmickModel: the gimmick table is not loaded; the gimmick stays shut");
        return nullptr;
    }
    return manager->Gimmick();
}
}  // namespace

GimmickModel::GimmickModel(std::int32_t stageId, GimmickType type, std::int32_t id, std::int32_t level)
    : GimmickModel(RunGimmickTable(), stageId, type, id, level) {}

GimmickModel::GimmickModel(std::shared_ptr<const GimmickMaster> table, std::int32_t stageId, GimmickType type,
                           std::int32_t id, std::int32_t level)
    : table_(std::move(table)),
      stageId_(stageId),
      type_(type),
      id_(id),
      level_(level),
      itemStock_(std::make_shared<ItemStockModel>(false)) {
    // Must come after itemStock_ is made, because Refresh writes into that pile.
    Refresh();
}

GimmickModel::GimmickModel(const StageMaster::Param& stageRow)
    : stageId_(stageRow.id),
      type_(GimmickType::Goal),
      id_(1),
      level_(0),
      isUseLevelupUI_(false),
      isStageGoal_(true),
      condition_(std::make_shared<GimmickConditionModel>(GimmickConditionType::GimmickClear,
                                                         static_cast<std::int32_t>(GimmickType::Money), 1, 1)),
      itemStock_(std::make_shared<ItemStockModel>(false)),
      itemImport_(std::make_shared<ItemImportModel>(StageMasterExtension::GetItems(stageRow), nullptr, true)) {}

// Once the level is above 0 the gimmick counts as unlocked, even if the condition rebuilt for the
// new level is not met yet.
bool GimmickModel::IsLocked() const {
    return !condition_->IsCompleted() && level_ == 0 && !GimmickKinds::Of(type_).isGoal;
}

std::int32_t GimmickModel::ProduceItemType() const { return master_ ? master_->produceItemType : 0; }

float GimmickModel::ProduceInterval() const {
    const float speed = master_ ? master_->speed : 0.f;
    // An interval of 2 with an offset of 0.5 gives 1.5; an offset of 3 would give -1 and is held
    // at 0.
    return std::max(0.f, speed - speedOffset_);
}

void GimmickModel::Refresh() {
    // The goal's wants come from the stage row, which it was built from; the gimmick table has
    // nothing to rebuild them with.
    if (isStageGoal_) return;

    // A raw pointer into the table, valid because table_ keeps the table alive.
    master_ = table_ ? GimmickMasterExtension::GetParam(*table_, type_, id_, level_) : nullptr;

    if (!master_) {
        // CheckUnlock passes over a condition of type Max, so clearing other gimmicks does not
        // open this one.
        condition_ = std::make_shared<GimmickConditionModel>(GimmickConditionType::Max, 0, 0, 0);
        itemImport_ = std::make_shared<ItemImportModel>(std::vector<std::shared_ptr<ItemModel>>{}, nullptr, false);
        isLevelMax_ = true;
        RefreshEnergyImport();
        return;
    }

    auto produceItem = GimmickMasterExtension::GetProduceItem(*master_);
    // With unlockStage 3, a gimmick in stage 2 gets the Max condition, while one in stage 3 gets
    // the row's own.
    if (stageId_ < master_->unlockStage) {
        condition_ = std::make_shared<GimmickConditionModel>(GimmickConditionType::Max, 0, 0, 0);
    } else {
        condition_ = std::make_shared<GimmickConditionModel>(*master_);
    }
    // A row that produces nothing leaves the pile's entry and capacity as they were.
    if (produceItem) {
        itemStock_->SetNewItem(produceItem);
        itemStock_->SetMax(master_->produceItemMax);
    }
    itemImport_ = std::make_shared<ItemImportModel>(GimmickMasterExtension::GetItems(*master_), nullptr, false);
    isLevelMax_ = level_ >= GimmickMasterExtension::GetMaxLevel(*table_, type_, id_);
    RefreshEnergyImport();
}

void GimmickModel::RefreshEnergyImport() {
    if (!GimmickKinds::Of(type_).hasEnergyImport) return;
    if (level_ <= 0) {
        // Before the mine is built there is no energy import, and going back to level 0 drops the
        // bills held in it.
        energyItemImport_ = nullptr;
        return;
    }
    const GameConfig* config = GameConfig::Instance();
    const GimmickConfig::GoldConfig* gold = config ? config->Gimmick().GetGoldConfig(level_) : nullptr;
    if (!gold) {
        // A data error: without an energy amount the helicopter cannot be sent, so the gold
        // gimmick stays idle rather than wanting a made-up number of bills.
        Engine::Log::ErrorF("GimmickModel: no gold configuration for level {}; gold gimmick {} has no energy import",
                            level_, id_);
        energyItemImport_ = nullptr;
        return;
    }
    std::vector<std::shared_ptr<ItemModel>> energy{std::make_shared<ItemModel>(BillType, 0, gold->NeedEnergy())};
    // The old import is handed to the new one, which is complete before the assignment lets the
    // old one go. The new object's identity is what makes the gold controller's watch bind its
    // import point again.
    energyItemImport_ = std::make_shared<ItemImportModel>(std::move(energy), energyItemImport_.get(), false);
}

void GimmickModel::SetLevel(std::int32_t level) {
    // For the goal this changes only the number, as Refresh returns at once.
    level_ = level;
    Refresh();
}

void GimmickModel::Levelup() {
    if (GimmickKinds::Of(type_).isGoal) return;
    ++level_;
    Refresh();
}

void GimmickModel::CheckUnlock(std::span<const std::shared_ptr<GimmickModel>> gimmicks) {
    // A condition once met is not tested again, so it stays met until Refresh builds a new one.
    if (condition_->IsCompleted() || condition_->Type() != GimmickConditionType::GimmickClear) return;
    condition_->CheckComplete(gimmicks);
}

}  // namespace Tarn
