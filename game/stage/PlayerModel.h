#pragma once
#include <cstdint>
#include <memory>

#include "tarn/game/stage/ItemStockModel.h"

namespace Tarn {


// What the player carries during one stage.
class PlayerModel {
public:
    // A player pile of PlayerConfig.MaxItemStock items that, at first, takes only bills.
    PlayerModel();

    const std::shared_ptr<ItemStockModel>& ItemStock() const { return itemStock_; }

    // After a gimmick levels up: from now on the player may carry the item type it produces (0: none).
    void SetStockItem(std::int32_t produceItemType);

private:
    std::shared_ptr<ItemStockModel> itemStock_;
};

}  // namespace Tarn
