/*
 * Keeps the delivered count of each wanted type and recomputes the completed flag after an
 * accepted delivery. Add and the takeover from a previous model both look a type up with Find,
 * which returns its first entry.
 */
#include "tarn/game/stage/ItemImportModel.h"

#include <algorithm>

namespace Tarn {

ItemImportModel::ItemImportModel(std::vector<std::shared_ptr<ItemModel>> items, const ItemImportModel* prev,
                                 bool isInfinite)
    : items_(std::move(items)), isInfinite_(isInfinite) {
    // Nulls are dropped first because the other methods dereference entries without a check.
    std::erase(items_, nullptr);
    if (!prev) return;
    for (const auto& item : items_) {
        if (const ItemModel* before = prev->Find(item->Type())) item->SetQuantity(before->Quantity());
    }
    isStop_ = prev->IsStop();
}

ItemModel* ItemImportModel::Find(std::int32_t type) const {
    for (const auto& item : items_) {
        if (item->Type() == type) return item.get();
    }
    return nullptr;
}

bool ItemImportModel::Add(const ItemModel& addItem) {
    ItemModel* item = Find(addItem.Type());
    if (!item || item->Quantity() == item->Max()) return false;
    item->Add(addItem.Quantity());
    isCompleted_ = CheckIsMax();
    return true;
}

void ItemImportModel::Clear() {
    for (const auto& item : items_) item->SetQuantity(0);
    isCompleted_ = false;
}

bool ItemImportModel::CheckIsMax() const {
    // all_of is true for an empty list, so an import without items counts as full here.
    return std::all_of(items_.begin(), items_.end(),
                       [](const std::shared_ptr<ItemModel>& item) { return item->Quantity() == item->Max(); });
}

}  // namespace Tarn
