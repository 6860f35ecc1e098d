/*
 * Sits between the game and the ad network: requests go down to the shared network object, and its
 * events come back through handlers that Initialize subscribes. A show request stores the caller's
 * callbacks and raises a "showing" flag; the closing or failing event takes the callback out,
 * lowers the flag and only then runs it, so the callback may start the next request. Failed banner
 * and interstitial loads are asked for again by a timer, while rewarded videos are only checked
 * for availability. Initialize has to run before events can reach the callers.
 */
#include "tarn/game/services/AdNetworkManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/services/AdNetworkLocal.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/services/AdNetworkConfig.h"
#include "tarn/game/services/AdsCanvasPresenter.h"

namespace Tarn {

namespace {
// Runs a stored callback after it has been cleared, so that a callback that makes a new request
// keeps the callbacks of that request.
void Run(const AdNetworkManager::Callback& callback) {
    if (callback) callback();
}
}  // namespace

// Settings reach the local network here, before Initialize can start it. Any other implementation
// fails the cast and is left as it is, and a presenter that is already set is kept.
AdNetworkManager::AdNetworkManager() : network(Engine::AdNetwork::Shared()) {
    // The local network of this build draws its ads with the game's UI toolkit.
    if (auto* local = dynamic_cast<Engine::AdNetworkLocal*>(network.get())) {
        local->SetSettings(AdNetworkConfig::Instance()->LocalSettings());
        if (!local->presenter()) local->SetPresenter(std::make_shared<AdsCanvasPresenter>());
    }
}

// The timers and handlers capture this object, so both are removed before its members go. The
// network is still held at this point, which keeps the events named in the removal functions
// alive.
AdNetworkManager::~AdNetworkManager() {
    bannerRetry.Dispose();
    interstitialRetry.Dispose();
    for (auto& remove : unsubscribe) remove();
}

// Adds a handler and stores the matching removal for the destructor. The removal refers to the
// event itself and not to a copy, so the event must outlive this manager's list; the held network
// pointer sees to that.
template <class... A>
void AdNetworkManager::Subscribe(Engine::Event<A...>& event, typename Engine::Event<A...>::Handler handler) {
    auto handle = event.Add(std::move(handler));
    unsubscribe.push_back([&event, handle] { event.Remove(handle); });
}

void AdNetworkManager::Initialize() {
    if (initialized) {
        Engine::Log::Warning("AdNetworkManager: already started; the second start is ignored");
        return;
    }
    // Set before the network is touched, so a second call made while this one is still running is
    // also turned away.
    initialized = true;
    network->SetClientSideCallbacks(true);

    QV::BasicConfig* basic = QV::BasicConfig::Instance();
    AdNetworkConfig* config = AdNetworkConfig::Instance();
    // The test key is used only when a basic configuration exists and is in debug mode; without
    // one the normal key is taken.
    startedAppKey = basic && basic->IsDebugMode() ? config->TestAppKey() : config->AppKey();
    network->Init(startedAppKey);

    network->ShouldTrackNetworkState(true);
    network->ValidateIntegration();

    Subscribe(network->rewardedVideoAdOpened, [this] { RewardedVideoAdOpenedEvent(); });
    Subscribe(network->rewardedVideoAdClosed, [this] { RewardedVideoAdClosedEvent(); });
    Subscribe(network->rewardedVideoAvailabilityChanged, [this](bool v) { RewardedVideoAvailabilityChangedEvent(v); });
    Subscribe(network->rewardedVideoAdStarted, [this] { RewardedVideoAdStartedEvent(); });
    Subscribe(network->rewardedVideoAdEnded, [this] { RewardedVideoAdEndedEvent(); });
    Subscribe(network->rewardedVideoAdRewarded, [this](Engine::AdReward r) { RewardedVideoAdRewardedEvent(r); });
    Subscribe(network->rewardedVideoAdShowFailed, [this](Engine::AdError e) { RewardedVideoAdShowFailedEvent(e); });
    Subscribe(network->rewardedVideoAdClicked, [this](Engine::AdReward r) { RewardedVideoAdClickedEvent(r); });

    Subscribe(network->interstitialAdReady, [this] { InterstitialAdReadyEvent(); });
    Subscribe(network->interstitialAdLoadFailed, [this](Engine::AdError e) { InterstitialAdLoadFailedEvent(e); });
    Subscribe(network->interstitialAdShowSucceeded, [this] { InterstitialAdShowSucceededEvent(); });
    Subscribe(network->interstitialAdShowFailed, [this](Engine::AdError e) { InterstitialAdShowFailedEvent(e); });
    Subscribe(network->interstitialAdClicked, [this] { InterstitialAdClickedEvent(); });
    Subscribe(network->interstitialAdOpened, [this] { InterstitialAdOpenedEvent(); });
    Subscribe(network->interstitialAdClosed, [this] { InterstitialAdClosedEvent(); });

    // The interstitial handlers are already in place here, so a failure of this first load reaches
    // InterstitialAdLoadFailedEvent and starts the retries.
    RequestInterstitial();

    Subscribe(network->bannerAdLoaded, [this] { BannerAdLoadedEvent(); });
    Subscribe(network->bannerAdLoadFailed, [this](Engine::AdError e) { BannerAdLoadFailedEvent(e); });
    Subscribe(network->bannerAdClicked, [this] { BannerAdClickedEvent(); });
    Subscribe(network->bannerAdScreenPresented, [this] { BannerAdScreenPresentedEvent(); });
    Subscribe(network->bannerAdScreenDismissed, [this] { BannerAdScreenDismissedEvent(); });
    Subscribe(network->bannerAdLeftApplication, [this] { BannerAdLeftApplicationEvent(); });
}

// ---- debug log ----

void AdNetworkManager::InitDebugLog() { debutText.clear(); }

// Appends one entry, then drops whole lines from the front until the limit holds. With 100 lines
// stored, one more makes 101, so the loop erases once, up to and including the first line break.
// An entry that itself contains line breaks counts as several lines.
void AdNetworkManager::DebugLog(const std::string& text) {
    debutText += text;
    debutText += '\n';
    // Failed loads are retried without end; keep only the newest lines.
    std::size_t lines = static_cast<std::size_t>(std::count(debutText.begin(), debutText.end(), '\n'));
    while (lines > MaxDebugLines) {
        debutText.erase(0, debutText.find('\n') + 1);
        --lines;
    }
}

// ---- banner ----

void AdNetworkManager::RequestBanner() { network->LoadBanner(Engine::AdBannerSize::Banner, Engine::AdBannerPosition::Bottom); }

// Starts afresh: the flag drops until the new banner arrives, and a waiting retry is cancelled so
// that it does not add a second request to this one. The callback is stored before the request,
// because the answer may need it.
void AdNetworkManager::LoadBanner(Callback onCompleted) {
    isCompletedLoadBanner = false;
    onBannerLoaded = std::move(onCompleted);
    InitDebugLog();
    bannerRetry.Set(Engine::Disposable());
    RequestBanner();
}

// A call made before the banner has loaded is dropped, not remembered. A caller that wants the
// banner as soon as possible calls this from its LoadBanner callback.
void AdNetworkManager::ShowBanner() {
    if (!isCompletedLoadBanner) return;
    network->DisplayBanner();
    isBannerShown = true;
}

void AdNetworkManager::HideBanner() {
    if (!isCompletedLoadBanner) return;
    network->HideBanner();
    isBannerShown = false;
}

void AdNetworkManager::DeleteBanner() {
    // A retry still pending would bring the banner back.
    bannerRetry.Set(Engine::Disposable());
    network->DestroyBanner();
    isCompletedLoadBanner = false;
    isBannerShown = false;
}

void AdNetworkManager::BannerAdLoadedEvent() {
    DebugLog("BannerAdLoadedEvent");
    // Set before the callback runs, since ShowBanner does nothing while this is false.
    isCompletedLoadBanner = true;
    // The callback stays stored, unlike those of the full-screen ads, so a later load reports to
    // it too.
    Run(onBannerLoaded);
}

void AdNetworkManager::BannerAdLoadFailedEvent(const Engine::AdError& error) {
    DebugLog(fmt::format("BannerAdLoadFailedEvent code = {} des = {}", error.code, error.description));
    // There is no limit on the number of tries. The serial slot holds one timer, so a further
    // failure replaces the waiting retry and does not add another. The stored callback is
    // untouched and still runs when a later try succeeds.
    bannerRetry.Set(Engine::Rx::Timer(RetrySeconds, true).Subscribe([this] { RequestBanner(); }));
}

void AdNetworkManager::BannerAdClickedEvent() { DebugLog("BannerAdClickedEvent"); }
void AdNetworkManager::BannerAdScreenPresentedEvent() { DebugLog("BannerAdScreenPresentedEvent"); }
void AdNetworkManager::BannerAdScreenDismissedEvent() { DebugLog("BannerAdScreenDismissedEvent"); }
void AdNetworkManager::BannerAdLeftApplicationEvent() { DebugLog("BannerAdLeftApplicationEvent"); }

// ---- interstitial ----

void AdNetworkManager::RequestInterstitial() { network->LoadInterstitial(); }

bool AdNetworkManager::IsInterstitialValid() const { return network->IsInterstitialReady(); }

// Ends in one of three ways: refused because an ad is showing, started because one is ready, or
// failed at once because none is. Only the started case leaves callbacks stored, for the closed or
// show-failed event to pick up.
void AdNetworkManager::ShowInterstitial(Callback onInterstialClosed, Callback onError) {
    if (isInterstitialShowing) {
        // The ad on screen keeps its callbacks; losing them would leave its caller waiting for ever.
        Engine::Log::Warning("AdNetworkManager: an interstitial is already on screen");
        // Runs the new caller's own argument, so the stored callbacks are not touched.
        Run(onError);
        return;
    }
    onInterstitialClosed = std::move(onInterstialClosed);
    onInterstitialError = std::move(onError);
    InitDebugLog();
    if (network->IsInterstitialReady()) {
        // Raised before the call, so that an event sent from inside it can lower the flag without
        // this line raising it again afterwards.
        isInterstitialShowing = true;
        network->ShowInterstitial();
        return;
    }
    // Both members are emptied before the error runs, so an error callback that asks again does
    // not have its new callbacks wiped.
    Callback error = std::move(onInterstitialError);
    onInterstitialError = nullptr;
    onInterstitialClosed = nullptr;
    Run(error);
}

void AdNetworkManager::InterstitialAdReadyEvent() { DebugLog("InterstitialAdReadyEvent"); }

void AdNetworkManager::InterstitialAdLoadFailedEvent(const Engine::AdError& error) {
    DebugLog(fmt::format("InterstitialAdLoadFailedEvent code = {} des = {}", error.code, error.description));
    // Asks again after RetrySeconds, for as long as loading keeps failing. No caller is told,
    // because a show request made in the meantime gets its own error from the readiness check.
    interstitialRetry.Set(Engine::Rx::Timer(RetrySeconds, true).Subscribe([this] { RequestInterstitial(); }));
}

void AdNetworkManager::InterstitialAdShowSucceededEvent() { DebugLog("InterstitialAdShowSucceededEvent"); }

// Ends the request with its error callback. The close callback is dropped together with it, so a
// stray close event later finds nothing to run.
void AdNetworkManager::InterstitialAdShowFailedEvent(const Engine::AdError& error) {
    DebugLog(fmt::format("InterstitialAdShowFailedEvent code = {} des = {}", error.code, error.description));
    Callback callback = std::move(onInterstitialError);
    onInterstitialError = nullptr;
    onInterstitialClosed = nullptr;
    isInterstitialShowing = false;
    Run(callback);
    // A new load is requested after a delay, not at once as after a normal close.
    interstitialRetry.Set(Engine::Rx::Timer(RetrySeconds, true).Subscribe([this] { RequestInterstitial(); }));
}

void AdNetworkManager::InterstitialAdClickedEvent() { DebugLog("InterstitialAdClickedEvent"); }
void AdNetworkManager::InterstitialAdOpenedEvent() { DebugLog("InterstitialAdOpenedEvent"); }

void AdNetworkManager::InterstitialAdClosedEvent() {
    DebugLog("InterstitialAdClosedEvent");
    // The next ad is requested before the caller hears of the close, so loading is already under
    // way when the game moves on.
    RequestInterstitial();
    Callback callback = std::move(onInterstitialClosed);
    onInterstitialClosed = nullptr;
    onInterstitialError = nullptr;
    // Lowered before the callback, which could otherwise not show another ad: ShowInterstitial
    // would refuse it.
    isInterstitialShowing = false;
    Run(callback);
}

// ---- rewarded video ----

bool AdNetworkManager::IsRewardVideoValid() const { return network->IsRewardedVideoAvailable(); }

// Stores up to three callbacks for one video. A refused request runs only its error, and so does
// one made when no video is available. A request that gets past the first check also replaces a
// reward callback left over from an earlier video that closed without a reward.
void AdNetworkManager::ShowRewardVideo(Callback get, Callback error, Callback closed) {
    if (isRewardShowing) {
        Engine::Log::Warning("AdNetworkManager: a rewarded video is already on screen");
        Run(error);
        return;
    }
    onRewardGet = std::move(get);
    onRewardError = std::move(error);
    onRewardClosed = std::move(closed);
    InitDebugLog();
    if (network->IsRewardedVideoAvailable()) {
        // Raised before the call for the same reason as in ShowInterstitial.
        isRewardShowing = true;
        network->ShowRewardedVideo();
        return;
    }
    Callback callback = std::move(onRewardError);
    onRewardGet = nullptr;
    onRewardError = nullptr;
    onRewardClosed = nullptr;
    Run(callback);
}

void AdNetworkManager::RewardedVideoAdOpenedEvent() { DebugLog("RewardedVideoAdOpenedEvent"); }

// Closing and rewarding may come in either order. Reward first: onRewardGet runs, then
// onRewardClosed. Close first: onRewardClosed runs, and onRewardGet still waits for its event.
void AdNetworkManager::RewardedVideoAdClosedEvent() {
    DebugLog("RewardedVideoAdClosedEvent");
    // onRewardGet stays: a reward reported after the close still reaches it.
    Callback callback = std::move(onRewardClosed);
    onRewardClosed = nullptr;
    onRewardError = nullptr;
    isRewardShowing = false;
    Run(callback);
}

void AdNetworkManager::RewardedVideoAvailabilityChangedEvent(bool value) {
    DebugLog(std::string("RewardedVideoAvailabilityChangedEvent value = ") + (value ? "True" : "False"));
}

void AdNetworkManager::RewardedVideoAdStartedEvent() { DebugLog("RewardedVideoAdStartedEvent"); }
void AdNetworkManager::RewardedVideoAdEndedEvent() { DebugLog("RewardedVideoAdEndedEvent"); }

// Grants the reward at most once per request, because the callback is taken out before it runs and
// a repeated event finds it empty. The showing flag and onRewardClosed stay, since the video may
// still be on screen and its close is reported separately.
void AdNetworkManager::RewardedVideoAdRewardedEvent(const Engine::AdReward& placement) {
    DebugLog(fmt::format("RewardedVideoAdRewardedEvent amount = {} name = {}", placement.amount, placement.name));
    Callback callback = std::move(onRewardGet);
    onRewardGet = nullptr;
    onRewardError = nullptr;
    Run(callback);
}

void AdNetworkManager::RewardedVideoAdShowFailedEvent(const Engine::AdError& error) {
    DebugLog(fmt::format("RewardedVideoAdShowFailedEvent code = {} des = {}", error.code, error.description));
    Callback callback = std::move(onRewardError);
    onRewardError = nullptr;
    // A video that could not be shown gives no reward, so the waiting reward callback is dropped
    // before the error runs.
    onRewardGet = nullptr;
    isRewardShowing = false;
    Run(callback);
}

void AdNetworkManager::RewardedVideoAdClickedEvent(const Engine::AdReward& placement) {
    DebugLog("RewardedVideoAdClickedEvent name = " + placement.name);
}

}  // namespace Tarn
