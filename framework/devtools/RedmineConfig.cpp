#include "tarn/framework/devtools/RedmineConfig.h"

#include "tarn/engine/content/ConfigAsset.h"

namespace QV::Redmine {

std::shared_ptr<RedmineConfig> RedmineConfig::Instance() {
    return Engine::ConfigAsset<RedmineConfig>::GetShared(ConfigName);
}

void RedmineConfig::SetInstance(std::shared_ptr<RedmineConfig> config) {
    Engine::ConfigAsset<RedmineConfig>::Set(std::move(config));
}

}  // namespace QV::Redmine
