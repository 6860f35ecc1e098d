/*
 * Simulates an ad service with flags and timers. A load starts a timer, and its callback asks
 * LoadFails for the result, sets the ready flag and raises the event; a show uses that flag up and
 * opens the presenter's panel. Interstitials and rewarded videos share one on-screen state and one
 * set of timers, so only one can be open at a time. Without a presenter the same flags and events
 * still run, only nothing is drawn.
 */
#include "tarn/engine/services/AdNetworkLocal.h"

#include "tarn/engine/core/Log.h"
#include "tarn/engine/rx/FrameClock.h"

namespace Engine {

// Compares against ModeName, so both directions share one set of spellings. The match is exact,
// including case, and `out` keeps its old value when nothing matches.
bool AdNetworkLocal::ParseMode(std::string_view text, AdNetworkLocalMode& out) {
    for (auto mode : {AdNetworkLocalMode::Fill, AdNetworkLocalMode::NoFill, AdNetworkLocalMode::LoadError,
                      AdNetworkLocalMode::ShowError}) {
        if (text == ModeName(mode)) {
            out = mode;
            return true;
        }
    }
    return false;
}

const char* AdNetworkLocal::ModeName(AdNetworkLocalMode mode) {
    switch (mode) {
        case AdNetworkLocalMode::Fill: return "Fill";
        case AdNetworkLocalMode::NoFill: return "NoFill";
        case AdNetworkLocalMode::LoadError: return "LoadError";
        case AdNetworkLocalMode::ShowError: return "ShowError";
    }
    return "Fill";
}

AdNetworkLocal::AdNetworkLocal() = default;

AdNetworkLocal::~AdNetworkLocal() {
    // Pending answers must not reach a network that has gone.
    bannerLoad_.Dispose();
    interstitialLoad_.Dispose();
    rewardedLoad_.Dispose();
    fullScreenTimers_.Dispose();
}

void AdNetworkLocal::SetPresenter(std::shared_ptr<AdsPresenter> presenter) {
    presenter_ = std::move(presenter);
    // A banner displayed before there was a presenter is drawn now.
    if (presenter_ && bannerDisplayed_) presenter_->ShowBanner(bannerPosition_, [this] { ClickBanner(); });
}

Disposable AdNetworkLocal::After(float seconds, std::function<void()> fn) {
    // Real time: an ad service answers whatever the game does with its time scale.
    return Rx::Timer(seconds, true).Subscribe(std::move(fn));
}

void AdNetworkLocal::Init(const std::string& appKey) {
    if (started_) {
        Log::Warning("Ad network: already started; the second start is ignored");
        return;
    }
    if (appKey.empty()) {
        Log::Error("Ad network: cannot start without an app key");
        return;
    }
    started_ = true;
    // The key stays out of the log.
    Log::InfoF("Ad network: started (local ads, mode {})", ModeName(settings_.mode));
    // Rewarded videos have no public load call: the first load starts here, and later ones follow
    // a close or a failed show.
    LoadRewardedVideo();
}

void AdNetworkLocal::ValidateIntegration() {
    Log::InfoF("Ad network integration: local network, started {}, client-side callbacks {}, network state tracking {}, "
               "mode {}, presenter {}",
               started_ ? "yes" : "no", clientSideCallbacks_ ? "on" : "off", trackNetworkState_ ? "on" : "off",
               ModeName(settings_.mode), presenter_ ? "yes" : "none");
}

// Runs when a load's timer fires, not when the load is requested, so the state at that moment
// counts. With the default 0.5 s, a load requested at 0 s still succeeds if Init comes at 0.2 s.
// ShowError falls to the default because it affects shows only.
bool AdNetworkLocal::LoadFails(AdError& error) const {
    if (!started_) {
        error = {NotStartedCode, "The ad network has not been started"};
        return true;
    }
    switch (settings_.mode) {
        case AdNetworkLocalMode::NoFill: error = {NoFillCode, "No fill"}; return true;
        case AdNetworkLocalMode::LoadError: error = {LoadErrorCode, "The ad server could not be reached"}; return true;
        default: return false;
    }
}

// ---- banner ----

void AdNetworkLocal::LoadBanner(AdBannerSize, AdBannerPosition position) {
    // A new request replaces the banner there was.
    if (bannerDisplayed_ && presenter_) presenter_->HideBanner();
    bannerLoaded_ = false;
    bannerDisplayed_ = false;
    bannerPosition_ = position;
    // Setting the serial slot drops a load still pending, so two quick requests give one answer,
    // for the later position.
    bannerLoad_.Set(After(settings_.loadSeconds, [this] {
        AdError error;
        if (LoadFails(error)) {
            bannerAdLoadFailed.Invoke(error);
            return;
        }
        bannerLoaded_ = true;
        bannerAdLoaded.Invoke();
    }));
}

void AdNetworkLocal::DisplayBanner() {
    if (!bannerLoaded_ || bannerDisplayed_) return;
    // Recorded even without a presenter, so that SetPresenter can draw the banner later.
    bannerDisplayed_ = true;
    if (presenter_) presenter_->ShowBanner(bannerPosition_, [this] { ClickBanner(); });
}

void AdNetworkLocal::HideBanner() {
    if (!bannerDisplayed_) return;
    bannerDisplayed_ = false;
    if (presenter_) presenter_->HideBanner();
}

void AdNetworkLocal::DestroyBanner() {
    // Cancels a pending load, so neither the loaded nor the failed event follows a destroy.
    bannerLoad_.Set(Disposable());
    HideBanner();
    bannerLoaded_ = false;
}

void AdNetworkLocal::ClickBanner() {
    if (bannerDisplayed_) bannerAdClicked.Invoke();
}

// ---- interstitial ----

void AdNetworkLocal::LoadInterstitial() {
    // A request made while an ad is ready or on its way is dropped without an event; the load
    // already running answers for both.
    if (interstitialReady_ || interstitialLoading_) return;
    interstitialLoading_ = true;
    interstitialLoad_.Set(After(settings_.loadSeconds, [this] {
        // Cleared before the events, so a handler that asks for another load is not turned away by
        // the check above.
        interstitialLoading_ = false;
        AdError error;
        if (LoadFails(error)) {
            interstitialAdLoadFailed.Invoke(error);
            return;
        }
        interstitialReady_ = true;
        interstitialAdReady.Invoke();
    }));
}

void AdNetworkLocal::ShowInterstitial() {
    if (!started_) {
        interstitialAdShowFailed.Invoke({NotStartedCode, "The ad network has not been started"});
        return;
    }
    if (showing_ != Showing::None) {
        interstitialAdShowFailed.Invoke({BusyCode, "Another ad is on screen"});
        return;
    }
    if (!interstitialReady_) {
        interstitialAdShowFailed.Invoke({NotReadyCode, "No interstitial is ready"});
        return;
    }
    // Used up before the mode is looked at, so a show that fails in ShowError mode also costs the
    // ad and a new load is needed.
    interstitialReady_ = false;
    if (settings_.mode == AdNetworkLocalMode::ShowError) {
        interstitialAdShowFailed.Invoke({ShowErrorCode, "The ad could not be shown"});
        return;
    }
    OpenFullScreen(Showing::Interstitial);
    interstitialAdOpened.Invoke();
    interstitialAdShowSucceeded.Invoke();
}

// ---- rewarded video ----

void AdNetworkLocal::LoadRewardedVideo() {
    if (rewardedAvailable_ || rewardedLoading_) return;
    rewardedLoading_ = true;
    rewardedLoad_.Set(After(settings_.loadSeconds, [this] {
        rewardedLoading_ = false;
        AdError error;
        // The error itself goes nowhere: a failed load is reported only as availability false.
        rewardedAvailable_ = !LoadFails(error);
        rewardedVideoAvailabilityChanged.Invoke(rewardedAvailable_);
    }));
}

void AdNetworkLocal::ShowRewardedVideo() {
    if (!started_) {
        rewardedVideoAdShowFailed.Invoke({NotStartedCode, "The ad network has not been started"});
        return;
    }
    if (showing_ != Showing::None) {
        rewardedVideoAdShowFailed.Invoke({BusyCode, "Another ad is on screen"});
        return;
    }
    if (!rewardedAvailable_) {
        rewardedVideoAdShowFailed.Invoke({NotReadyCode, "No rewarded video is available"});
        return;
    }
    rewardedAvailable_ = false;
    // Announced before the outcome is known, so listeners hear false ahead of either the failure
    // or the opened event.
    rewardedVideoAvailabilityChanged.Invoke(false);
    if (settings_.mode == AdNetworkLocalMode::ShowError) {
        rewardedVideoAdShowFailed.Invoke({ShowErrorCode, "The ad could not be shown"});
        LoadRewardedVideo();
        return;
    }
    OpenFullScreen(Showing::RewardedVideo);
    rewardedVideoAdOpened.Invoke();
    rewardedVideoAdStarted.Invoke();
}

// ---- full-screen ads ----

void AdNetworkLocal::OpenFullScreen(Showing kind) {
    showing_ = kind;
    videoEnded_ = false;
    fullScreenTimers_.Clear();
    // Read once per ad and carried into the video timer, so a window opened or closed midway does
    // not change how this ad ends.
    bool interactive = presenter_ && presenter_->IsInteractive();
    if (presenter_) {
        presenter_->ShowFullScreen(
            kind == Showing::Interstitial ? AdsPresenter::FullScreenKind::Interstitial
                                          : AdsPresenter::FullScreenKind::RewardedVideo,
            [this] { CloseFullScreen(); }, [this] { ClickFullScreen(); });
    }
    if (kind == Showing::Interstitial) {
        // With nobody to press close, a timer does it. For an interstitial it starts at opening;
        // for a video it starts after the end, so the defaults close it about 2 + 3 = 5 s after
        // opening.
        if (!interactive) fullScreenTimers_.Add(After(settings_.autoCloseSeconds, [this] { CloseFullScreen(); }));
        return;
    }
    fullScreenTimers_.Add(After(settings_.videoSeconds, [this, interactive] {
        if (showing_ != Showing::RewardedVideo) return;
        videoEnded_ = true;
        rewardedVideoAdEnded.Invoke();
        rewardedVideoAdRewarded.Invoke({settings_.rewardAmount, settings_.rewardName});
        if (!interactive) fullScreenTimers_.Add(After(settings_.autoCloseSeconds, [this] { CloseFullScreen(); }));
    }));
}

void AdNetworkLocal::ClickFullScreen() {
    if (showing_ == Showing::Interstitial) interstitialAdClicked.Invoke();
    else if (showing_ == Showing::RewardedVideo) rewardedVideoAdClicked.Invoke({settings_.rewardAmount, settings_.rewardName});
}

void AdNetworkLocal::CloseFullScreen() {
    Showing was = showing_;
    if (was == Showing::None) return;
    // Reset first, so a second close returns early and a handler of the closed event can already
    // show another ad.
    showing_ = Showing::None;
    // Also drops the video's end timer: closing a 2 s video after 1 s means that neither the ended
    // nor the rewarded event is raised.
    fullScreenTimers_.Clear();
    if (presenter_) presenter_->HideFullScreen();
    if (was == Showing::Interstitial) {
        interstitialAdClosed.Invoke();
    } else {
        // A video closed before its end gives no reward.
        rewardedVideoAdClosed.Invoke();
        LoadRewardedVideo();
    }
}

}  // namespace Engine
