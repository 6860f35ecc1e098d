/*
 * Reads and replaces the share settings through one typed config store, asking for defaults when
 * the asset is missing.
 */
#include "tarn/game/services/ShareConfig.h"

#include "tarn/engine/content/ConfigAsset.h"

namespace Tarn {

ShareConfig* ShareConfig::Instance() {
    return Engine::ConfigAsset<ShareConfig>::Get(ConfigName, Engine::MissingAsset::Defaults);
}

void ShareConfig::SetInstance(std::shared_ptr<ShareConfig> config) {
    Engine::ConfigAsset<ShareConfig>::Set(std::move(config));
}

}  // namespace Tarn
