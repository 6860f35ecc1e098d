#include "game/data/DebugConfig.h"

#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"
#include "framework/core/BasicConfig.h"

namespace Tarn {

namespace {
std::shared_ptr<DebugConfig>& Cached() {
    static std::shared_ptr<DebugConfig> cached;
    static bool resetRegistered = false;
    if (!resetRegistered) {
        resetRegistered = true;
        Engine::Runtime::OnShutdown([] { Cached().reset(); });
    }
    return cached;
}
}  // namespace

DebugConfig* DebugConfig::Instance() {
    auto& cached = Cached();
    if (!cached) cached = Engine::Resources::Load<DebugConfig>(ConfigName);
    return cached.get();
}

void DebugConfig::SetInstance(std::shared_ptr<DebugConfig> config) { Cached() = std::move(config); }

bool DebugConfig::IsOn() const {
    if (!isOn) return false;
    QV::BasicConfig* basic = QV::BasicConfig::Instance();
    return basic && basic->IsDebugMode();
}

}  // namespace Tarn
