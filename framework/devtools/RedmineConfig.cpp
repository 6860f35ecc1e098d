#include "framework/devtools/RedmineConfig.h"

#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"

namespace QV::Redmine {

namespace {
struct State {
    std::shared_ptr<RedmineConfig> instance;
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

std::shared_ptr<RedmineConfig> RedmineConfig::Instance() {
    if (auto set = S().instance) return set;
    return Engine::Resources::Load<RedmineConfig>(ConfigName);
}

void RedmineConfig::SetInstance(std::shared_ptr<RedmineConfig> config) { S().instance = std::move(config); }

}  // namespace QV::Redmine
