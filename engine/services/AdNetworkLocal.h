#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "tarn/engine/services/AdNetwork.h"
#include "tarn/engine/services/AdsPresenter.h"
#include "tarn/engine/rx/Disposable.h"

namespace Engine {

// How the local ad network answers.
enum class AdNetworkLocalMode {
    Fill = 0,       // every load succeeds and every show works
    NoFill = 1,     // loads fail: there is no ad to give
    LoadError = 2,  // loads fail: the ad server cannot be reached
    ShowError = 3,  // loads succeed, shows fail
};

struct AdNetworkLocalSettings {
    AdNetworkLocalMode mode = AdNetworkLocalMode::Fill;
    float loadSeconds = 0.5f;       // from a load request to its answer
    float videoSeconds = 2.f;       // length of a rewarded video
    float autoCloseSeconds = 3.f;   // a full-screen ad nobody can press closes by itself after this
    int rewardAmount = 1;
    std::string rewardName = "Reward";
};

// An ad network without a server: its ads are the presenter's banner strip and full-screen
// panel. Loads answer after loadSeconds of real (unscaled) time, on the frame loop, so events
// arrive on the main thread as a real service's client-side callbacks do.
class AdNetworkLocal final : public AdNetwork {
public:
    // Error codes of this network.
    static constexpr int NotStartedCode = 1;
    static constexpr int NoFillCode = 2;
    static constexpr int LoadErrorCode = 3;
    static constexpr int ShowErrorCode = 4;
    static constexpr int NotReadyCode = 5;
    static constexpr int BusyCode = 6;

    // Reads "Fill", "NoFill", "LoadError" or "ShowError".
    static bool ParseMode(std::string_view text, AdNetworkLocalMode& out);
    static const char* ModeName(AdNetworkLocalMode mode);

    AdNetworkLocal();
    ~AdNetworkLocal() override;

    void SetSettings(const AdNetworkLocalSettings& settings) { settings_ = settings; }
    const AdNetworkLocalSettings& settings() const { return settings_; }
    void SetPresenter(std::shared_ptr<AdsPresenter> presenter);
    const std::shared_ptr<AdsPresenter>& presenter() const { return presenter_; }

    void SetClientSideCallbacks(bool enabled) override { clientSideCallbacks_ = enabled; }
    void Init(const std::string& appKey) override;
    void ShouldTrackNetworkState(bool track) override { trackNetworkState_ = track; }
    void ValidateIntegration() override;

    bool IsRewardedVideoAvailable() const override { return rewardedAvailable_; }
    void ShowRewardedVideo() override;

    bool IsInterstitialReady() const override { return interstitialReady_; }
    void LoadInterstitial() override;
    void ShowInterstitial() override;

    void LoadBanner(AdBannerSize size, AdBannerPosition position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;

    // State, and the presses a player would make (tools and tests).
    bool started() const { return started_; }
    bool IsBannerLoaded() const { return bannerLoaded_; }
    bool IsBannerDisplayed() const { return bannerDisplayed_; }
    bool IsInterstitialShowing() const { return showing_ == Showing::Interstitial; }
    bool IsRewardedVideoShowing() const { return showing_ == Showing::RewardedVideo; }
    void ClickBanner();
    void ClickFullScreen();
    // Closes the full-screen ad on screen, as its close button does.
    void CloseFullScreen();

private:
    enum class Showing { None, Interstitial, RewardedVideo };

    // The error a load gets in the current mode, if any.
    bool LoadFails(AdError& error) const;
    void LoadRewardedVideo();
    void OpenFullScreen(Showing kind);
    Disposable After(float seconds, std::function<void()> fn);

    AdNetworkLocalSettings settings_;
    std::shared_ptr<AdsPresenter> presenter_;
    bool clientSideCallbacks_ = false;
    bool trackNetworkState_ = false;
    bool started_ = false;

    bool bannerLoaded_ = false;
    bool bannerDisplayed_ = false;
    AdBannerPosition bannerPosition_ = AdBannerPosition::Bottom;
    bool interstitialReady_ = false;
    bool interstitialLoading_ = false;
    bool rewardedAvailable_ = false;
    bool rewardedLoading_ = false;
    bool videoEnded_ = false;
    Showing showing_ = Showing::None;

    SerialDisposable bannerLoad_;
    SerialDisposable interstitialLoad_;
    SerialDisposable rewardedLoad_;
    CompositeDisposable fullScreenTimers_;
};

}  // namespace Engine
