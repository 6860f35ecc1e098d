#pragma once
#include <memory>
#include <string>

#include "tarn/engine/services/AdNetworkLocal.h"

namespace Tarn {

// The ad network's settings ("AdNetworkConfig" in the built-in resources folder): the app keys
// of the ad-mediation service and how the local ad network of this build behaves.
class AdNetworkConfig {
public:
    static constexpr const char* ConfigName = "AdNetworkConfig";
    // Overrides localMode ("Fill", "NoFill", "LoadError", "ShowError") for one run.
    static constexpr const char* ModeEnvironment = "TARN_AD_NETWORK_MODE";

    // The cached asset, or the one loaded now. A missing or bad asset is logged and gives an
    // empty configuration: no app key, so the ad network does not start.
    static AdNetworkConfig* Instance();
    static void SetInstance(std::shared_ptr<AdNetworkConfig> config);

    const std::string& AppKey() const { return AppKey_; }
    const std::string& TestAppKey() const { return TestAppKey_; }
    void SetAppKey(std::string value) { AppKey_ = std::move(value); }
    void SetTestAppKey(std::string value) { TestAppKey_ = std::move(value); }

    // The local network's settings with the environment's override applied; an unknown mode name
    // is logged and read as "Fill".
    Engine::AdNetworkLocalSettings LocalSettings() const;
    void SetLocalMode(std::string value) { localMode = std::move(value); }

    template <class V>
    void VisitFields(V& v) {
        v("AppKey", AppKey_);
        v("TestAppKey", TestAppKey_);
        v("localMode", localMode);
        v("localLoadSeconds", localLoadSeconds);
        v("localVideoSeconds", localVideoSeconds);
        v("localAutoCloseSeconds", localAutoCloseSeconds);
    }

private:
    std::string AppKey_;
    std::string TestAppKey_;
    std::string localMode = "Fill";
    float localLoadSeconds = 0.5f;
    float localVideoSeconds = 2.f;
    float localAutoCloseSeconds = 3.f;
};

}  // namespace Tarn
