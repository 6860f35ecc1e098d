/*
 * Reaches the shared tuning asset through the ConfigAsset cache and finds its list entries by
 * type, level or id with one linear search.
 */
#include "tarn/game/data/GameConfig.h"

#include "tarn/engine/content/ConfigAsset.h"
#include "tarn/engine/content/Template.h"

namespace Tarn {

namespace {
// The result points into the list itself, so it must not outlive the config or a change to the
// vector. With levels 1, 2, 2, a search for 2 gives the second element.
template <class T, class Pred>
const T* FirstOf(const std::vector<T>& list, Pred pred) {
    for (const auto& e : list) {
        if (pred(e)) return &e;
    }
    return nullptr;
}
}  // namespace

GameConfig* GameConfig::Instance() { return Engine::ConfigAsset<GameConfig>::Get(ConfigName); }

void GameConfig::SetInstance(std::shared_ptr<GameConfig> config) {
    Engine::ConfigAsset<GameConfig>::Set(std::move(config));
}

const ItemConfig::AssetConfig* ItemConfig::GetAsset(std::int32_t type) const {
    return FirstOf(assets_, [&](const AssetConfig& a) { return a.Type() == type; });
}

const GimmickConfig::GoldConfig* GimmickConfig::GetGoldConfig(std::int32_t level) const {
    return FirstOf(goldConfigs_, [&](const GoldConfig& g) { return g.Level() == level; });
}

const GimmickConfig::RunningMachineConfig* GimmickConfig::GetRunningMachineConfig(std::int32_t id) const {
    return FirstOf(runningMachineConfigs_, [&](const RunningMachineConfig& r) { return r.Id() == id; });
}

}  // namespace Tarn
