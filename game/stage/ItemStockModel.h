#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "tarn/game/stage/ItemModel.h"

namespace Tarn {

// A pile of items: one count per item type, in the order the types arrived, and a capacity for
// the whole pile. Items are shared: the pile's components and the UI hold on to them.
class ItemStockModel {
public:
    static constexpr std::int32_t Unlimited = std::numeric_limits<std::int32_t>::max();
    // The slot made for a type that arrives without one.
    static constexpr std::int32_t DefaultSlotMax = 10;

    explicit ItemStockModel(bool isPlayer) : isPlayer_(isPlayer) {}

    const std::vector<std::shared_ptr<ItemModel>>& ItemList() const { return itemList_; }
    std::int32_t Quantity() const { return quantity_; }
    std::int32_t Max() const { return max_; }
    // Only the player's pile plays pick-up sounds.
    bool IsPlayer() const { return isPlayer_; }
    bool IsMax() const { return quantity_ >= max_; }
    bool IsEmpty() const { return quantity_ == 0; }

    // A type the pile already has keeps its count and takes the new capacity; a new type is
    // appended as the given item itself. Null is ignored. Quantity() is left as it was.
    void SetNewItem(std::shared_ptr<ItemModel> item);
    void SetMax(std::int32_t max) { max_ = max; }
    // The item of that type, or null.
    std::shared_ptr<ItemModel> Get(std::int32_t type) const;

    // One more item of `type`. Only the overall capacity refuses: a type already at its own
    // capacity still reports true (the item is taken, its count stays).
    bool Add(std::int32_t type);
    // One item of `type` fewer, never below 0; a type the pile does not have changes nothing.
    void Remove(std::int32_t type);

private:
    ItemModel* Find(std::int32_t type) const;
    void Recount();

    std::vector<std::shared_ptr<ItemModel>> itemList_;
    std::int32_t quantity_ = 0;
    std::int32_t max_ = Unlimited;
    bool isPlayer_;
};

}  // namespace Tarn
