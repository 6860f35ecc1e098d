#include "game/services/AdNetworkConfig.h"

#include <cstdlib>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Tarn {

namespace {
std::shared_ptr<AdNetworkConfig>& Cached() {
    static std::shared_ptr<AdNetworkConfig> cached;
    static bool resetRegistered = false;
    if (!resetRegistered) {
        resetRegistered = true;
        Engine::Runtime::OnShutdown([] { Cached().reset(); });
    }
    return cached;
}
}  // namespace

AdNetworkConfig* AdNetworkConfig::Instance() {
    auto& cached = Cached();
    if (!cached) {
        cached = Engine::Resources::Load<AdNetworkConfig>(ConfigName);
        if (!cached) cached = std::make_shared<AdNetworkConfig>();
    }
    return cached.get();
}

void AdNetworkConfig::SetInstance(std::shared_ptr<AdNetworkConfig> config) { Cached() = std::move(config); }

Engine::AdNetworkLocalSettings AdNetworkConfig::LocalSettings() const {
    Engine::AdNetworkLocalSettings s;
    std::string mode = localMode;
    if (const char* env = std::getenv(ModeEnvironment); env && *env) mode = env;
    if (!Engine::AdNetworkLocal::ParseMode(mode, s.mode)) {
        Engine::Log::ErrorF("{}: unknown ad network mode \"{}\" (Fill, NoFill, LoadError or ShowError); using Fill",
                            ConfigName, mode);
        s.mode = Engine::AdNetworkLocalMode::Fill;
    }
    // Negative waits would make no sense; they count as none.
    s.loadSeconds = localLoadSeconds > 0 ? localLoadSeconds : 0;
    s.videoSeconds = localVideoSeconds > 0 ? localVideoSeconds : 0;
    s.autoCloseSeconds = localAutoCloseSeconds > 0 ? localAutoCloseSeconds : 0;
    return s;
}

}  // namespace Tarn
