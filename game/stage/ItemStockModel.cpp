/*
 * Keeps a pile's items by type, with a cached total that decides when the pile is full. Add and
 * Remove change one shared item's count and then sum the list again, because an item at its own
 * limit may not change by one.
 */
#include "tarn/game/stage/ItemStockModel.h"

#include <algorithm>

namespace Tarn {

ItemModel* ItemStockModel::Find(std::int32_t type) const {
    for (const auto& item : itemList_) {
        if (item->Type() == type) return item.get();
    }
    return nullptr;
}

void ItemStockModel::Recount() {
    // Summed in 64 bits, since several large counts together could overflow 32; the stored total
    // stops at Unlimited.
    std::int64_t sum = 0;
    for (const auto& item : itemList_) sum += item->Quantity();
    quantity_ = static_cast<std::int32_t>(std::min<std::int64_t>(sum, Unlimited));
}

void ItemStockModel::SetNewItem(std::shared_ptr<ItemModel> item) {
    if (!item) return;
    if (ItemModel* existing = Find(item->Type())) {
        existing->SetMax(item->Max());
        return;
    }
    itemList_.push_back(std::move(item));
}

std::shared_ptr<ItemModel> ItemStockModel::Get(std::int32_t type) const {
    for (const auto& item : itemList_) {
        if (item->Type() == type) return item;
    }
    return nullptr;
}

bool ItemStockModel::Add(std::int32_t type) {
    if (quantity_ >= max_) return false;
    if (ItemModel* existing = Find(type)) {
        existing->Add(1);
    } else {
        SetNewItem(std::make_shared<ItemModel>(type, 1, DefaultSlotMax));
    }
    Recount();
    return true;
}

void ItemStockModel::Remove(std::int32_t type) {
    ItemModel* existing = Find(type);
    if (!existing) return;
    existing->Consume(1);
    Recount();
}

}  // namespace Tarn
