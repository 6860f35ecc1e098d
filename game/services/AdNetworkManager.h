#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/core/Event.h"
#include "tarn/engine/services/AdNetwork.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/framework/core/SingletonClass.h"

namespace Tarn {

// The game's side of the ad-mediation service: starts it, keeps a bottom banner loaded and
// shown, keeps an interstitial loaded for the break between stages and offers rewarded videos.
// Every event of the service is appended to a small debug log (DebutText). Everything runs on
// the main thread.
class AdNetworkManager : public QV::SingletonClass<AdNetworkManager> {
public:
    using Callback = std::function<void()>;

    // Seconds before a failed load is asked for again.
    static constexpr float RetrySeconds = 2.f;
    // The debug log keeps the newest lines up to this many.
    static constexpr std::size_t MaxDebugLines = 100;

    ~AdNetworkManager();

    // Starts the service once per run (a second call is logged and ignored).
    void Initialize();
    bool IsInitialized() const { return initialized; }

    // Asks for a standard banner at the bottom of the screen; `onCompleted` runs each time a
    // banner has loaded.
    void LoadBanner(Callback onCompleted);
    // Show and hide act only while a loaded banner is there.
    void ShowBanner();
    void HideBanner();
    void DeleteBanner();
    bool IsCompletedLoadBanner() const { return isCompletedLoadBanner; }
    // A loaded banner is on screen now.
    bool IsBannerShown() const { return isCompletedLoadBanner && isBannerShown; }

    // Shows the interstitial when one is ready; otherwise calls onError at once. Exactly one of
    // the two callbacks runs for each request.
    void ShowInterstitial(Callback onInterstialClosed, Callback onError);
    bool IsInterstitialValid() const;

    void ShowRewardVideo(Callback onRewardGet, Callback onError, Callback onRewardClosed);
    bool IsRewardVideoValid() const;

    bool IsRewardShowing() const { return isRewardShowing; }
    bool IsInterstitialShowing() const { return isInterstitialShowing; }
    const std::string& DebutText() const { return debutText; }
    void InitDebugLog();

    // The key the service was started with (tests and the debug menu; never logged).
    const std::string& StartedAppKey() const { return startedAppKey; }

private:
    friend class QV::SingletonClass<AdNetworkManager>;
    AdNetworkManager();

    void DebugLog(const std::string& text);
    void RequestBanner();
    void RequestInterstitial();
    template <class... A>
    void Subscribe(Engine::Event<A...>& event, typename Engine::Event<A...>::Handler handler);

    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool value);
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent(const Engine::AdReward& placement);
    void RewardedVideoAdShowFailedEvent(const Engine::AdError& error);
    void RewardedVideoAdClickedEvent(const Engine::AdReward& placement);
    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(const Engine::AdError& error);
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent(const Engine::AdError& error);
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();
    void BannerAdLoadedEvent();
    void BannerAdLoadFailedEvent(const Engine::AdError& error);
    void BannerAdClickedEvent();
    void BannerAdScreenPresentedEvent();
    void BannerAdScreenDismissedEvent();
    void BannerAdLeftApplicationEvent();

    // Held so that the service outlives the handlers this manager added to it.
    std::shared_ptr<Engine::AdNetwork> network;
    std::vector<Callback> unsubscribe;
    // Retries are timers of real time, bound to no scene object.
    Engine::SerialDisposable bannerRetry;
    Engine::SerialDisposable interstitialRetry;

    Callback onRewardGet, onRewardError, onRewardClosed;
    Callback onInterstitialError, onInterstitialClosed;
    Callback onBannerLoaded;
    bool initialized = false;
    bool isCompletedLoadBanner = false;
    bool isBannerShown = false;
    bool isRewardShowing = false;
    bool isInterstitialShowing = false;
    std::string debutText;
    std::string startedAppKey;
};

}  // namespace Tarn
