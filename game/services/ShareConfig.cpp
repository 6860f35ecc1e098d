#include "game/services/ShareConfig.h"

#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"

namespace Tarn {

namespace {
std::shared_ptr<ShareConfig>& Cached() {
    static std::shared_ptr<ShareConfig> cached;
    static bool resetRegistered = false;
    if (!resetRegistered) {
        resetRegistered = true;
        Engine::Runtime::OnShutdown([] { Cached().reset(); });
    }
    return cached;
}
}  // namespace

ShareConfig* ShareConfig::Instance() {
    auto& cached = Cached();
    if (!cached) {
        cached = Engine::Resources::Load<ShareConfig>(ConfigName);
        if (!cached) cached = std::make_shared<ShareConfig>();
    }
    return cached.get();
}

void ShareConfig::SetInstance(std::shared_ptr<ShareConfig> config) { Cached() = std::move(config); }

}  // namespace Tarn
