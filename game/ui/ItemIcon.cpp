/*
 * Looks up an item type's asset entry in the game configuration and hands out one of its two
 * icons.
 */
#include "tarn/game/ui/ItemIcon.h"

#include "tarn/engine/core/Log.h"
#include "tarn/game/data/GameConfig.h"

namespace Tarn {

namespace {
const ItemConfig::AssetConfig* AssetOf(std::int32_t type) {
    const GameConfig* config = GameConfig::Instance();
    if (!config) return nullptr;
    // A missing configuration gives null without a log, while a type the configuration lacks is
    // logged at each lookup.
    const ItemConfig::AssetConfig* asset = config->Item().GetAsset(type);
    if (!asset) Engine::Log::ErrorF("GameConfig: Item.Assets has no entry for item type {}; its icon stays empty", type);
    return asset;
}
}  // namespace

std::shared_ptr<Engine::Sprite> ItemIcon01(std::int32_t type) {
    const auto* asset = AssetOf(type);
    return asset ? asset->Icon01() : nullptr;
}

std::shared_ptr<Engine::Sprite> ItemIcon02(std::int32_t type) {
    const auto* asset = AssetOf(type);
    return asset ? asset->Icon02() : nullptr;
}

}  // namespace Tarn
