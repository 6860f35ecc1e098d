#pragma once
#include <memory>
#include <string>

#include "tarn/engine/core/Event.h"

namespace Engine {

enum class AdBannerSize { Banner = 0 };  // the standard phone banner, 320 × 50 points
enum class AdBannerPosition { Top = 0, Bottom = 1 };

// Why a load or a show failed.
struct AdError {
    int code = 0;
    std::string description;
};

// The reward of a rewarded-video placement.
struct AdReward {
    int amount = 0;
    std::string name;
};

// An ad-mediation service: banner, interstitial and rewarded video. Every operation is called on
// the main thread and every event is raised there. The runtime holds one; the local network
// (AdNetworkLocal) serves unless a real service has been installed.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    // The current runtime's ad network (made on first use).
    static AdNetwork& Get();
    static std::shared_ptr<AdNetwork> Shared();
    // Replaces the current runtime's ad network (a real service, or a test double).
    static void Install(std::shared_ptr<AdNetwork> network);

    // Events are delivered on the main thread when client-side callbacks are on.
    virtual void SetClientSideCallbacks(bool enabled) = 0;
    virtual void Init(const std::string& appKey) = 0;
    virtual void ShouldTrackNetworkState(bool track) = 0;
    // A diagnostic of the integration; it only logs.
    virtual void ValidateIntegration() = 0;

    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo() = 0;

    virtual bool IsInterstitialReady() const = 0;
    virtual void LoadInterstitial() = 0;
    virtual void ShowInterstitial() = 0;

    virtual void LoadBanner(AdBannerSize size, AdBannerPosition position) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;

    Event<> rewardedVideoAdOpened;
    Event<> rewardedVideoAdClosed;
    Event<bool> rewardedVideoAvailabilityChanged;
    Event<> rewardedVideoAdStarted;
    Event<> rewardedVideoAdEnded;
    Event<AdReward> rewardedVideoAdRewarded;
    Event<AdError> rewardedVideoAdShowFailed;
    Event<AdReward> rewardedVideoAdClicked;

    Event<> interstitialAdReady;
    Event<AdError> interstitialAdLoadFailed;
    Event<> interstitialAdShowSucceeded;
    Event<AdError> interstitialAdShowFailed;
    Event<> interstitialAdClicked;
    Event<> interstitialAdOpened;
    Event<> interstitialAdClosed;

    Event<> bannerAdLoaded;
    Event<AdError> bannerAdLoadFailed;
    Event<> bannerAdClicked;
    Event<> bannerAdScreenPresented;
    Event<> bannerAdScreenDismissed;
    Event<> bannerAdLeftApplication;
};

}  // namespace Engine
