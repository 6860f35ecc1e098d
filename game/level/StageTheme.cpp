/*
 * Picks the look of a stage: its number selects a theme from the loaded list, and a ground name
 * can then recolour the plot and rim on a copy.
 */
#include "tarn/game/level/StageTheme.h"

#include "tarn/engine/content/ConfigAsset.h"

namespace Tarn {

SceneryTreeKind StageTheme::TreeKind() const {
    if (tree == "pine") return SceneryTreeKind::Pine;
    if (tree == "cactus") return SceneryTreeKind::Cactus;
    return SceneryTreeKind::Round;
}

StageThemes* StageThemes::Instance() {
    return Engine::ConfigAsset<StageThemes>::Get(ConfigName, Engine::MissingAsset::Defaults);
}

void StageThemes::SetInstance(std::shared_ptr<StageThemes> value) {
    Engine::ConfigAsset<StageThemes>::Set(std::move(value));
}

const StageTheme& StageThemes::ForStage(std::int32_t stageId) const {
    // Static because the function returns a reference, which must outlive the call.
    static const StageTheme meadow;
    if (themes.empty()) return meadow;
    // Clamping before the modulo keeps the index from going negative: with 3 themes, stage 0 gives
    // 0 and stage 5 gives 4 % 3 = 1.
    const std::int32_t index = (stageId < 1 ? 0 : stageId - 1) % static_cast<std::int32_t>(themes.size());
    return themes[static_cast<std::size_t>(index)];
}

const SceneryGround* StageThemes::Ground(const std::string& name) const {
    // With duplicate names the first entry wins.
    for (const SceneryGround& g : grounds)
        if (g.name == name) return &g;
    return nullptr;
}

StageTheme StageThemes::ForStageOnGround(std::int32_t stageId, const std::string& groundName) const {
    StageTheme theme = ForStage(stageId);
    if (const SceneryGround* g = Ground(groundName.empty() ? theme.ground : groundName)) {
        theme.plot = g->plot;
        theme.rim = g->rim;
        theme.ground = g->name;
    }
    return theme;
}

}  // namespace Tarn
