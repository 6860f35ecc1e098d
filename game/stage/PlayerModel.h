#pragma once
#include <memory>

#include "game/stage/ItemStockModel.h"

namespace Tarn {

class GimmickModel;

// What the player carries during one stage.
class PlayerModel {
public:
    // A player pile of PlayerConfig.MaxItemStock items that, at first, takes only bills.
    PlayerModel();

    const std::shared_ptr<ItemStockModel>& ItemStock() const { return itemStock_; }

    // After a gimmick levels up: from now on the player may carry what it produces.
    void SetStockItem(const GimmickModel& gimmick);

private:
    std::shared_ptr<ItemStockModel> itemStock_;
};

}  // namespace Tarn
