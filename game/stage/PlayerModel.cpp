/*
 * Sets up the carried pile as a player pile with one empty slot for type 1, and adds empty slots
 * for further types as they become allowed.
 */
#include "tarn/game/stage/PlayerModel.h"

#include "tarn/engine/core/Log.h"
#include "tarn/game/data/GameConfig.h"

namespace Tarn {

namespace {
constexpr std::int32_t BillType = 1;

// Read at each use: the debug menu may change it during the run.
std::int32_t MaxItemStock() {
    const GameConfig* config = GameConfig::Instance();
    if (!config) {
        Engine::Log::Error("PlayerModel: no game configuration; the player can carry nothing");
        return 0;
    }
    return config->Player().MaxItemStock();
}
}  // namespace

PlayerModel::PlayerModel() : itemStock_(std::make_shared<ItemStockModel>(true)) {
    const std::int32_t max = MaxItemStock();
    itemStock_->SetMax(max);
    itemStock_->SetNewItem(std::make_shared<ItemModel>(BillType, 0, max));
}

void PlayerModel::SetStockItem(std::int32_t type) {
    // A known type is left alone, since SetNewItem would replace its capacity with the one
    // configured now.
    if (type == 0 || itemStock_->Get(type)) return;
    itemStock_->SetNewItem(std::make_shared<ItemModel>(type, 0, MaxItemStock()));
}

}  // namespace Tarn
