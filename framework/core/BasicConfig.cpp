#include "tarn/framework/core/BasicConfig.h"

#include <cstdlib>

#include "tarn/engine/content/ConfigAsset.h"

namespace QV {

namespace {
// Given on the command line, so it holds for the whole process.
std::optional<std::string>& KeyOverride() {
    static std::optional<std::string> key;
    return key;
}
}  // namespace

BasicConfig* BasicConfig::Instance() { return Engine::ConfigAsset<BasicConfig>::Get(ConfigName); }

void BasicConfig::SetInstance(std::shared_ptr<BasicConfig> config) {
    Engine::ConfigAsset<BasicConfig>::Set(std::move(config));
}

void BasicConfig::OverrideEncryptHashKey(std::optional<std::string> key) { KeyOverride() = std::move(key); }

std::string BasicConfig::EncryptHashKey() const {
    const auto& keyOverride = KeyOverride();
    if (keyOverride && !keyOverride->empty()) return *keyOverride;
    if (const char* env = std::getenv(EncryptHashKeyEnvironment); env && *env) return env;
    return encryptHashKey;
}

}  // namespace QV
