/*
 * Reaches the one shared instance through the ConfigAsset cache, which SetInstance fills and
 * Instance reads.
 */
#include "tarn/game/data/DebugConfig.h"

#include "tarn/engine/content/ConfigAsset.h"
#include "tarn/framework/core/BasicConfig.h"

namespace Tarn {

DebugConfig* DebugConfig::Instance() { return Engine::ConfigAsset<DebugConfig>::Get(ConfigName); }

void DebugConfig::SetInstance(std::shared_ptr<DebugConfig> config) {
    Engine::ConfigAsset<DebugConfig>::Set(std::move(config));
}

bool DebugConfig::IsOn() const {
    if (!isOn) return false;
    QV::BasicConfig* basic = QV::BasicConfig::Instance();
    // Without a basic configuration, debug mode counts as off.
    return basic && basic->IsDebugMode();
}

}  // namespace Tarn
