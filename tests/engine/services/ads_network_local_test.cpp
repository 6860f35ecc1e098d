/*
 * Exercises the local ad network, which answers load and show requests after delays measured in
 * runtime time, so tests advance it by stepping the Runtime. The fixture records every network
 * event as text in order, and a fake presenter notes what is on screen and keeps the button
 * callbacks for tests to press. A test usually calls Start, makes a request, steps past the delay
 * and compares Take with the expected events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/services/AdNetworkLocal.h"

using namespace Engine;

namespace {

// Records what the network asks to draw and lets a test press the buttons.
class FakePresenter : public AdsPresenter {
public:
    // The callback is kept so that a test can press the banner by calling bannerClick.
    void ShowBanner(AdBannerPosition, std::function<void()> onClicked) override {
        bannerVisible = true;
        bannerClick = std::move(onClicked);
    }
    void HideBanner() override { bannerVisible = false; }
    void ShowFullScreen(FullScreenKind k, std::function<void()> onClose, std::function<void()> onClick) override {
        fullScreen = true;
        kind = k;
        close = std::move(onClose);
        click = std::move(onClick);
    }
    // The callbacks stay set after hiding, which lets a test press the close button a second time.
    void HideFullScreen() override { fullScreen = false; }
    // False plays the part of a run without a window, where nobody can press a close button.
    bool IsInteractive() const override { return interactive; }

    bool interactive = true;
    bool bannerVisible = false;
    bool fullScreen = false;
    FullScreenKind kind = FullScreenKind::Interstitial;
    std::function<void()> bannerClick, close, click;
};

class AdNetworkLocalTest : public ::testing::Test {
protected:
    void SetUp() override {
        network = std::make_shared<AdNetworkLocal>();
        presenter = std::make_shared<FakePresenter>();
        network->SetPresenter(presenter);
        AdNetworkLocalSettings s;
        // The tests' steps are chosen around these three delays: 0.6 s covers a load, 2.1 s a
        // whole video and 3.1 s an automatic close.
        s.loadSeconds = 0.5f;
        s.videoSeconds = 2.f;
        s.autoCloseSeconds = 3.f;
        network->SetSettings(s);
        // The inner callbacks outlive SetUp, so they hold the name by copy.
        auto record = [this](std::string name) { return [this, name] { events.push_back(name); }; };
        auto recordError = [this](std::string name) {
            // Failures are recorded with their code after a space, as in "interstitialShowFailed
            // 5".
            return [this, name](AdError e) { events.push_back(name + " " + std::to_string(e.code)); };
        };
        network->bannerAdLoaded.Add(record("bannerLoaded"));
        network->bannerAdLoadFailed.Add(recordError("bannerLoadFailed"));
        network->bannerAdClicked.Add(record("bannerClicked"));
        network->interstitialAdReady.Add(record("interstitialReady"));
        network->interstitialAdLoadFailed.Add(recordError("interstitialLoadFailed"));
        network->interstitialAdOpened.Add(record("interstitialOpened"));
        network->interstitialAdShowSucceeded.Add(record("interstitialShowSucceeded"));
        network->interstitialAdShowFailed.Add(recordError("interstitialShowFailed"));
        network->interstitialAdClicked.Add(record("interstitialClicked"));
        network->interstitialAdClosed.Add(record("interstitialClosed"));
        network->rewardedVideoAvailabilityChanged.Add(
            [this](bool v) { events.push_back(std::string("rewardedAvailable ") + (v ? "true" : "false")); });
        network->rewardedVideoAdOpened.Add(record("rewardedOpened"));
        network->rewardedVideoAdStarted.Add(record("rewardedStarted"));
        network->rewardedVideoAdEnded.Add(record("rewardedEnded"));
        // The amount comes before the name, giving "rewarded 1 Reward".
        network->rewardedVideoAdRewarded.Add([this](AdReward r) { events.push_back("rewarded " + std::to_string(r.amount) + " " + r.name); });
        network->rewardedVideoAdShowFailed.Add(recordError("rewardedShowFailed"));
        network->rewardedVideoAdClosed.Add(record("rewardedClosed"));
    }
    // Starts from the current settings so that the short delays from SetUp are kept.
    void SetMode(AdNetworkLocalMode mode) {
        auto s = network->settings();
        s.mode = mode;
        network->SetSettings(s);
    }
    // Starts the network and lets its first rewarded-video load answer.
    void Start() {
        network->Init("key");
        // Longer than the 0.5 s load delay, so the first rewarded video has answered; its event is
        // then cleared and tests begin with an empty record.
        rt.StepSeconds(0.6f);
        events.clear();
    }
    // Empties the record as it returns it, so each check sees only what happened since the last
    // one.
    std::vector<std::string> Take() {
        auto out = events;
        events.clear();
        return out;
    }

    // Declared before the network, so the network is destroyed while the runtime still exists.
    Runtime rt;
    std::shared_ptr<AdNetworkLocal> network;
    std::shared_ptr<FakePresenter> presenter;
    std::vector<std::string> events;
};

}  // namespace

TEST_F(AdNetworkLocalTest, BannerLoadsAfterTheDelayAndIsDrawnOnlyWhileDisplayed) {
    Start();
    network->DisplayBanner();
    EXPECT_FALSE(presenter->bannerVisible) << "nothing to display before a load";
    network->LoadBanner(AdBannerSize::Banner, AdBannerPosition::Bottom);
    // At 0.3 s the 0.5 s load is still pending; the next step takes it to 0.6 s.
    rt.StepSeconds(0.3f);
    EXPECT_TRUE(events.empty());
    rt.StepSeconds(0.3f);
    EXPECT_EQ(Take(), std::vector<std::string>{"bannerLoaded"});
    EXPECT_FALSE(presenter->bannerVisible) << "a loaded banner waits for DisplayBanner";
    network->DisplayBanner();
    EXPECT_TRUE(presenter->bannerVisible);
    presenter->bannerClick();
    EXPECT_EQ(Take(), std::vector<std::string>{"bannerClicked"});
    network->HideBanner();
    EXPECT_FALSE(presenter->bannerVisible);
    network->DisplayBanner();
    // Unlike HideBanner, this also unloads the banner, so the DisplayBanner that follows has
    // nothing to draw.
    network->DestroyBanner();
    EXPECT_FALSE(presenter->bannerVisible);
    EXPECT_FALSE(network->IsBannerLoaded());
    network->DisplayBanner();
    EXPECT_FALSE(presenter->bannerVisible);
}

TEST_F(AdNetworkLocalTest, LoadsFailWithTheModesErrorAndBeforeTheStart) {
    // Init has not been called, so both loads fail with code 1, and the failures arrive in the
    // order of the requests.
    network->LoadBanner(AdBannerSize::Banner, AdBannerPosition::Bottom);
    network->LoadInterstitial();
    rt.StepSeconds(0.6f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"bannerLoadFailed 1", "interstitialLoadFailed 1"}));

    struct Case { AdNetworkLocalMode mode; int code; };
    for (Case c : {Case{AdNetworkLocalMode::NoFill, AdNetworkLocal::NoFillCode},
                   Case{AdNetworkLocalMode::LoadError, AdNetworkLocal::LoadErrorCode}}) {
        // A new network for each case keeps the fixture's events out of it. It is given no
        // presenter, since loading draws nothing.
        AdNetworkLocal fresh;
        auto s = fresh.settings();
        s.mode = c.mode;
        fresh.SetSettings(s);
        std::vector<int> codes;
        // Starts true, so the false expected below can only have come from the event.
        bool available = true;
        fresh.bannerAdLoadFailed.Add([&](AdError e) { codes.push_back(e.code); });
        fresh.interstitialAdLoadFailed.Add([&](AdError e) { codes.push_back(e.code); });
        fresh.rewardedVideoAvailabilityChanged.Add([&](bool v) { available = v; });
        fresh.Init("key");
        fresh.LoadBanner(AdBannerSize::Banner, AdBannerPosition::Bottom);
        fresh.LoadInterstitial();
        rt.StepSeconds(0.6f);
        EXPECT_EQ(codes, (std::vector<int>{c.code, c.code})) << AdNetworkLocal::ModeName(c.mode);
        EXPECT_FALSE(available);
        EXPECT_FALSE(fresh.IsInterstitialReady());
    }
}

TEST_F(AdNetworkLocalTest, InterstitialShowsOnceReadyAndClosesByItsButton) {
    Start();
    network->ShowInterstitial();
    EXPECT_EQ(Take(), std::vector<std::string>{"interstitialShowFailed 5"}) << "nothing loaded yet";
    network->LoadInterstitial();
    // The second request is absorbed by the pending one, so a single ready event follows.
    network->LoadInterstitial();  // one load at a time
    rt.StepSeconds(0.6f);
    EXPECT_EQ(Take(), std::vector<std::string>{"interstitialReady"});
    EXPECT_TRUE(network->IsInterstitialReady());

    network->ShowInterstitial();
    // Both events arrive during the call, without a step.
    EXPECT_EQ(Take(), (std::vector<std::string>{"interstitialOpened", "interstitialShowSucceeded"}));
    EXPECT_FALSE(network->IsInterstitialReady()) << "a shown interstitial is used up";
    ASSERT_TRUE(presenter->fullScreen);
    EXPECT_EQ(presenter->kind, AdsPresenter::FullScreenKind::Interstitial);
    // A rewarded video is loaded since Start, so the refusal comes from the interstitial on
    // screen. It reports code 6, where a missing load reports 5, and no availability change, so
    // the loaded video is not used up.
    network->ShowRewardedVideo();
    EXPECT_EQ(Take(), std::vector<std::string>{"rewardedShowFailed 6"}) << "one full-screen ad at a time";
    presenter->click();
    // Well past the 3 s automatic close, which does not apply while the presenter is interactive.
    rt.StepSeconds(10.f);
    EXPECT_EQ(Take(), std::vector<std::string>{"interstitialClicked"}) << "a window's ad waits for its close button";
    presenter->close();
    EXPECT_FALSE(presenter->fullScreen);
    EXPECT_EQ(Take(), std::vector<std::string>{"interstitialClosed"});
    // The network has to ignore this itself, because the fake still holds the old callback.
    presenter->close();
    EXPECT_TRUE(events.empty()) << "a second press reports nothing";
}

TEST_F(AdNetworkLocalTest, WithoutAWindowFullScreenAdsCloseByThemselves) {
    presenter->interactive = false;
    Start();
    network->LoadInterstitial();
    rt.StepSeconds(0.6f);
    network->ShowInterstitial();
    Take();
    // 2.9 s falls just short of the 3 s automatic close, and the next step reaches 3.1 s.
    rt.StepSeconds(2.9f);
    EXPECT_TRUE(network->IsInterstitialShowing());
    rt.StepSeconds(0.2f);
    EXPECT_FALSE(network->IsInterstitialShowing());
    EXPECT_EQ(Take(), std::vector<std::string>{"interstitialClosed"});

    ASSERT_TRUE(network->IsRewardedVideoAvailable());
    network->ShowRewardedVideo();
    // The video ends at 2 s and grants its reward there. The automatic close counts from that end,
    // so it comes near 5 s, inside the next step, which stops at 5.2 s.
    rt.StepSeconds(2.1f);
    rt.StepSeconds(3.1f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"rewardedAvailable false", "rewardedOpened", "rewardedStarted",
                                                "rewardedEnded", "rewarded 1 Reward", "rewardedClosed"}));
    // The next load starts at the close and is due near 5.5 s: absent from the check at 5.2 s,
    // present at 5.8 s.
    rt.StepSeconds(0.6f);
    EXPECT_EQ(Take(), std::vector<std::string>{"rewardedAvailable true"}) << "the next video loads after a close";
}

TEST_F(AdNetworkLocalTest, RewardedVideoClosedBeforeItsEndGivesNoReward) {
    Start();
    ASSERT_TRUE(network->IsRewardedVideoAvailable());
    network->ShowRewardedVideo();
    EXPECT_EQ(presenter->kind, AdsPresenter::FullScreenKind::RewardedVideo);
    // Halfway through the 2 s video, so closing now comes before the reward is earned.
    rt.StepSeconds(1.f);
    presenter->close();
    // Steps past the moment the video would have ended, to show that no late reward arrives.
    rt.StepSeconds(3.f);
    auto got = Take();
    // Single events are counted instead of comparing the whole list, because the load that follows
    // a close may add its own.
    EXPECT_EQ(std::count(got.begin(), got.end(), "rewardedClosed"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "rewarded 1 Reward"), 0);
}

TEST_F(AdNetworkLocalTest, ShowErrorModeLoadsButFailsEveryShow) {
    // Set before Start so that the first load already runs in this mode; loads still succeed in
    // it.
    SetMode(AdNetworkLocalMode::ShowError);
    Start();
    network->LoadInterstitial();
    rt.StepSeconds(0.6f);
    EXPECT_EQ(Take(), std::vector<std::string>{"interstitialReady"});
    network->ShowInterstitial();
    EXPECT_EQ(Take(), std::vector<std::string>{"interstitialShowFailed 4"});
    EXPECT_FALSE(presenter->fullScreen);
    network->ShowRewardedVideo();
    // A failed show still uses up the loaded video: availability drops first, then the failure is
    // reported with code 4.
    EXPECT_EQ(Take(), (std::vector<std::string>{"rewardedAvailable false", "rewardedShowFailed 4"}));
}

TEST_F(AdNetworkLocalTest, PendingAnswersDieWithTheNetwork) {
    Start();
    network->LoadBanner(AdBannerSize::Banner, AdBannerPosition::Bottom);
    network->LoadInterstitial();
    // Releases the network while both loads are still waiting for their timers.
    network.reset();
    rt.StepSeconds(1.f);  // would crash if a timer still pointed at the network
    EXPECT_TRUE(events.empty());
}

TEST(AdNetworkLocalModes, NamesReadBack) {
    for (auto mode : {AdNetworkLocalMode::Fill, AdNetworkLocalMode::NoFill, AdNetworkLocalMode::LoadError,
                      AdNetworkLocalMode::ShowError}) {
        AdNetworkLocalMode parsed = AdNetworkLocalMode::Fill;
        // Each mode's name must parse back to the same mode, which ties ModeName and ParseMode
        // together when a mode is added or renamed.
        EXPECT_TRUE(AdNetworkLocal::ParseMode(AdNetworkLocal::ModeName(mode), parsed));
        EXPECT_EQ(parsed, mode);
    }
    AdNetworkLocalMode parsed;
    // A text that names no mode gives false. The output is not read afterwards, as it was never
    // given a value here.
    EXPECT_FALSE(AdNetworkLocal::ParseMode("nofill", parsed));
}
