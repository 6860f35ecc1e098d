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
    static const StageTheme meadow;
    if (themes.empty()) return meadow;
    const std::int32_t index = (stageId < 1 ? 0 : stageId - 1) % static_cast<std::int32_t>(themes.size());
    return themes[static_cast<std::size_t>(index)];
}

}  // namespace Tarn
