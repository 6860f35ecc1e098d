#include "framework/core/BasicConfig.h"

#include <cstdlib>

#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"

namespace QV {

namespace {
struct State {
    std::shared_ptr<BasicConfig> instance;
    std::optional<std::string> keyOverride;
    bool resetRegistered = false;
};
State& S() {
    static State s;
    if (!s.resetRegistered) {
        s.resetRegistered = true;
        Engine::Runtime::OnShutdown([] { S().instance.reset(); });
    }
    return s;
}
}  // namespace

BasicConfig* BasicConfig::Instance() {
    auto& s = S();
    if (!s.instance) s.instance = Engine::Resources::Load<BasicConfig>(ConfigName);
    return s.instance.get();
}

void BasicConfig::SetInstance(std::shared_ptr<BasicConfig> config) { S().instance = std::move(config); }

void BasicConfig::OverrideEncryptHashKey(std::optional<std::string> key) { S().keyOverride = std::move(key); }

std::string BasicConfig::EncryptHashKey() const {
    auto& s = S();
    if (s.keyOverride && !s.keyOverride->empty()) return *s.keyOverride;
    if (const char* env = std::getenv(EncryptHashKeyEnvironment); env && *env) return env;
    return encryptHashKey;
}

}  // namespace QV
