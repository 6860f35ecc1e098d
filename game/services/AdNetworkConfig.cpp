/*
 * Reads the ad network configuration through the shared config asset cache and turns its raw
 * fields into settings the local ad network can use, replacing bad values on the way.
 */
#include "tarn/game/services/AdNetworkConfig.h"

#include <cstdlib>

#include "tarn/engine/content/ConfigAsset.h"
#include "tarn/engine/core/Log.h"

namespace Tarn {

AdNetworkConfig* AdNetworkConfig::Instance() {
    return Engine::ConfigAsset<AdNetworkConfig>::Get(ConfigName, Engine::MissingAsset::Defaults);
}

void AdNetworkConfig::SetInstance(std::shared_ptr<AdNetworkConfig> config) {
    Engine::ConfigAsset<AdNetworkConfig>::Set(std::move(config));
}

Engine::AdNetworkLocalSettings AdNetworkConfig::LocalSettings() const {
    Engine::AdNetworkLocalSettings s;
    std::string mode = localMode;
    // An environment variable that is set but empty counts as absent, so the asset's mode stays.
    if (const char* env = std::getenv(ModeEnvironment); env && *env) mode = env;
    if (!Engine::AdNetworkLocal::ParseMode(mode, s.mode)) {
        // The log shows the name actually tried, which may have come from the environment.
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
