/*
 * Checks how the ad manager turns network events into callbacks, retries and log lines. Most tests
 * install a fake network, raise its events by hand and then read back the calls the manager made
 * to it, while the last two run the local network with its own timing. A show request stores
 * callbacks only when an ad is ready, and the later events of that ad use them up. The network has
 * to be installed before the manager is initialized, because that is when handlers are attached
 * and the first interstitial is requested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/services/AdNetworkLocal.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/services/AdNetworkConfig.h"
#include "tarn/game/services/AdNetworkManager.h"
#include "tarn/game/services/AdsCanvasPresenter.h"
#include "tarn/game/ui/HudArea.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/ui/RectTransform.h"
#include "ServicesFixture.h"

using namespace Tarn;

namespace {

// The manager over a fake network whose events the test raises.
class AdNetworkManagerTest : public ServicesFixture {
protected:
    // The fake goes in before Initialize so that the start-up calls and handlers reach it.
    // Clearing the recorded calls afterwards drops the interstitial load made at start, so every
    // count in these tests begins at zero.
    void SetUp() override {
        ServicesFixture::SetUp();
        StartSandbox();
        fake = std::make_shared<FakeAdNetwork>();
        Engine::AdNetwork::Install(fake);
        ads = AdNetworkManager::Instance();
        ads->Initialize();
        fake->calls->clear();
    }
    AdNetworkManager* ads = nullptr;
    std::shared_ptr<FakeAdNetwork> fake;
};

// Tallies how often each callback ran. Assigning {} sets the tallies back to zero in place, so
// lambdas that captured the object by reference keep working.
struct Counts {
    int closed = 0, error = 0, reward = 0, rewardClosed = 0;
};

}  // namespace

// Each pass makes a new runtime and a new fake, so both debug and release go through a full start.
// The recorded calls are compared as one whole list, which fixes their order as well as their
// presence.
TEST_F(ServicesFixture, StartsTheNetworkInOrderWithTheKeyOfTheBuildOnce) {
    for (bool debug : {true, false}) {
        MakeRuntime(dataDir.string());
        StartSandbox();
        QV::BasicConfig::Instance()->SetIsDebugMode(debug);
        auto fake = std::make_shared<FakeAdNetwork>();
        Engine::AdNetwork::Install(fake);
        AdNetworkManager::Instance()->Initialize();
        // The debug flag decides which key the manager hands to the network, so it has to be set
        // before Initialize.
        std::string key = debug ? "b6a2c08d" : "7fb39e4c2";
        EXPECT_EQ(*fake->calls, (std::vector<std::string>{"ads.clientSideCallbacks on", "ads.init " + key,
                                                          "ads.trackNetworkState", "ads.validate", "ads.loadInterstitial"}))
            << (debug ? "debug" : "release");
        AdNetworkManager::Instance()->Initialize();
        EXPECT_EQ(fake->Count("ads.init " + key), 1) << "a second start would double every event";
        // Handlers are in place: a banner load reaches the manager once.
        AdNetworkManager::Instance()->LoadBanner({});
        // A handler attached twice would write the line twice, so the exact text shows that the
        // second Initialize added none.
        fake->bannerAdLoaded.Invoke();
        EXPECT_EQ(AdNetworkManager::Instance()->DebutText(), "BannerAdLoadedEvent\n");
    }
}

TEST_F(AdNetworkManagerTest, ShowInterstitialWithNothingReadyReportsOnErrorOnceAndKeepsNothing) {
    Counts c;
    // The error callback runs inside the call itself, with no frame stepped, and the network is
    // not asked to show anything.
    ads->ShowInterstitial([&] { ++c.closed; }, [&] { ++c.error; });
    EXPECT_EQ(c.error, 1);
    EXPECT_FALSE(ads->IsInterstitialShowing());
    EXPECT_EQ(fake->Count("ads.showInterstitial"), 0);
    // Late events of the network find no stored callback.
    fake->interstitialAdClosed.Invoke();
    fake->interstitialAdShowFailed.Invoke({4, "x"});
    EXPECT_EQ(c.error, 1);
    EXPECT_EQ(c.closed, 0);
}

TEST_F(AdNetworkManagerTest, InterstitialCloseCallsOnClosedOnceAndLoadsTheNext) {
    Counts c;
    fake->interstitialReady = true;
    EXPECT_TRUE(ads->IsInterstitialValid());
    ads->ShowInterstitial([&] { ++c.closed; }, [&] { ++c.error; });
    EXPECT_TRUE(ads->IsInterstitialShowing());
    EXPECT_EQ(fake->Count("ads.showInterstitial"), 1);

    // Separate tallies tell the refused request apart from the one on screen: only other.error may
    // rise here, and c must stay untouched until its own ad closes.
    Counts other;
    ads->ShowInterstitial([&] { ++other.closed; }, [&] { ++other.error; });
    EXPECT_EQ(other.error, 1) << "a second request while one is on screen is refused at once";

    fake->interstitialAdOpened.Invoke();
    fake->interstitialAdShowSucceeded.Invoke();
    fake->interstitialAdClosed.Invoke();
    EXPECT_EQ(c.closed, 1) << "the ad on screen kept its callbacks";
    EXPECT_EQ(c.error, 0);
    EXPECT_EQ(other.closed, 0);
    EXPECT_FALSE(ads->IsInterstitialShowing());
    EXPECT_EQ(fake->Count("ads.loadInterstitial"), 1) << "the next one is asked for at the close";
    EXPECT_EQ(ads->DebutText(), "InterstitialAdOpenedEvent\nInterstitialAdShowSucceededEvent\nInterstitialAdClosedEvent\n");
    // The first close used up the stored callbacks, so a repeated close event must not count
    // again.
    fake->interstitialAdClosed.Invoke();
    EXPECT_EQ(c.closed, 1);
}

// A failed show and a failed load share the same delay. Stepping 1.9 and then 0.2 seconds looks at
// the count just before and just after the two second mark, at 1.9 and 2.1.
TEST_F(AdNetworkManagerTest, InterstitialFailuresReloadTwoSecondsLater) {
    Counts c;
    fake->interstitialReady = true;
    ads->ShowInterstitial([&] { ++c.closed; }, [&] { ++c.error; });
    fake->interstitialAdShowFailed.Invoke({4, "The ad could not be shown"});
    EXPECT_EQ(c.error, 1);
    EXPECT_EQ(c.closed, 0);
    EXPECT_FALSE(ads->IsInterstitialShowing());
    EXPECT_EQ(ads->DebutText(), "InterstitialAdShowFailedEvent code = 4 des = The ad could not be shown\n");
    rt->StepSeconds(1.9f);
    EXPECT_EQ(fake->Count("ads.loadInterstitial"), 0);
    rt->StepSeconds(0.2f);
    EXPECT_EQ(fake->Count("ads.loadInterstitial"), 1);

    // This failure comes from the reload itself, so the count moves from 1 to 2: each failure
    // leads to one new request.
    fake->interstitialAdLoadFailed.Invoke({2, "No fill"});
    rt->StepSeconds(1.9f);
    EXPECT_EQ(fake->Count("ads.loadInterstitial"), 1);
    rt->StepSeconds(0.2f);
    EXPECT_EQ(fake->Count("ads.loadInterstitial"), 2);
}

TEST_F(AdNetworkManagerTest, BannerIsRetriedEveryTwoSecondsUntilItLoadsAndShownOnlyOnceLoaded) {
    int loaded = 0;
    // Asked for before any load, so this must neither reach the network nor be remembered and
    // carried out later.
    ads->ShowBanner();
    ads->LoadBanner([&] {
        ++loaded;
        ads->ShowBanner();
    });
    ads->ShowBanner();
    EXPECT_EQ(fake->Count("ads.displayBanner"), 0) << "nothing to show before the first load";
    EXPECT_EQ(fake->Count("ads.loadBanner bottom"), 1);
    // The attempt number equals the loads expected after the retry. For attempt 2 the count is
    // still 1 at 1.9 seconds and becomes 2 at 2.1; the loop ends with 4 loads after 3 failures.
    for (int attempt = 2; attempt <= 4; ++attempt) {
        fake->bannerAdLoadFailed.Invoke({2, "No fill"});
        rt->StepSeconds(1.9f);
        EXPECT_EQ(fake->Count("ads.loadBanner bottom"), attempt - 1);
        rt->StepSeconds(0.2f);
        EXPECT_EQ(fake->Count("ads.loadBanner bottom"), attempt);
    }
    // One line for each of the three failures. LoadBanner empties the log, so the retries must ask
    // the network without going through that step.
    EXPECT_EQ(std::count(ads->DebutText().begin(), ads->DebutText().end(), '\n'), 3);
    // The callback given to the first LoadBanner has to survive the failed attempts. It calls
    // ShowBanner itself, which accounts for the single displayBanner counted below.
    fake->bannerAdLoaded.Invoke();
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(ads->IsCompletedLoadBanner());
    EXPECT_EQ(fake->Count("ads.displayBanner"), 1);
    ads->HideBanner();
    EXPECT_EQ(fake->Count("ads.hideBanner"), 1);

    // The failure schedules a retry and the delete must cancel it. Waiting 3 seconds goes past the
    // two second delay, so a retry still pending would raise the count to 5.
    fake->bannerAdLoadFailed.Invoke({3, "x"});
    ads->DeleteBanner();
    EXPECT_FALSE(ads->IsCompletedLoadBanner());
    rt->StepSeconds(3.f);
    EXPECT_EQ(fake->Count("ads.loadBanner bottom"), 4) << "a deleted banner is not asked for again";
    // With the banner deleted, neither call may reach the network, so both counts stay at 1 from
    // before.
    ads->ShowBanner();
    ads->HideBanner();
    EXPECT_EQ(fake->Count("ads.displayBanner"), 1);
    EXPECT_EQ(fake->Count("ads.hideBanner"), 1);
}

TEST_F(AdNetworkManagerTest, RewardedVideoCallbacksFollowTheRequest) {
    Counts c;
    auto request = [&] {
        ads->ShowRewardVideo([&] { ++c.reward; }, [&] { ++c.error; }, [&] { ++c.rewardClosed; });
    };
    // No video is available yet, so the request ends in the error callback at once and the two
    // events after it find nothing to call.
    request();
    EXPECT_EQ(c.error, 1) << "no video available";
    fake->rewardedVideoAdRewarded.Invoke({1, "Reward"});
    fake->rewardedVideoAdClosed.Invoke();
    EXPECT_EQ(c.reward + c.rewardClosed, 0) << "nothing was kept";

    c = {};
    fake->rewardedAvailable = true;
    request();
    EXPECT_TRUE(ads->IsRewardShowing());
    // The close comes before the reward here. It ends the showing state and runs its own callback,
    // but the reward callback must stay stored until a reward uses it.
    fake->rewardedVideoAdClosed.Invoke();
    EXPECT_EQ(c.rewardClosed, 1);
    EXPECT_FALSE(ads->IsRewardShowing());
    fake->rewardedVideoAdRewarded.Invoke({5, "Coins"});
    EXPECT_EQ(c.reward, 1) << "a reward reported after the close still arrives";
    // A second reward is still written to the log, as the two equal lines below show, but the
    // callback has already been spent.
    fake->rewardedVideoAdRewarded.Invoke({5, "Coins"});
    EXPECT_EQ(c.reward, 1);
    EXPECT_EQ(ads->DebutText(), "RewardedVideoAdClosedEvent\nRewardedVideoAdRewardedEvent amount = 5 name = Coins\n"
                                "RewardedVideoAdRewardedEvent amount = 5 name = Coins\n");

    c = {};
    fake->rewardedAvailable = true;
    request();
    // A failed show ends the request altogether: the error runs once, the showing state is
    // cleared, and a reward arriving later has no callback left.
    fake->rewardedVideoAdShowFailed.Invoke({4, "broken"});
    EXPECT_EQ(c.error, 1);
    EXPECT_FALSE(ads->IsRewardShowing());
    fake->rewardedVideoAdRewarded.Invoke({1, "Reward"});
    EXPECT_EQ(c.reward, 0) << "a failed show forgets the reward callback";
}

TEST_F(AdNetworkManagerTest, EventLinesUseTheirTextsAndRequestsEmptyTheLog) {
    // The flag is written as True or False with a capital letter, and the expected text below
    // depends on that spelling.
    fake->rewardedVideoAvailabilityChanged.Invoke(true);
    fake->rewardedVideoAvailabilityChanged.Invoke(false);
    fake->rewardedVideoAdOpened.Invoke();
    fake->rewardedVideoAdStarted.Invoke();
    fake->rewardedVideoAdEnded.Invoke();
    // The click line carries only the name and leaves out the amount, unlike the line for a
    // reward.
    fake->rewardedVideoAdClicked.Invoke({1, "Gem"});
    fake->interstitialAdReady.Invoke();
    fake->interstitialAdLoadFailed.Invoke({2, "No fill"});
    fake->interstitialAdClicked.Invoke();
    fake->bannerAdClicked.Invoke();
    fake->bannerAdScreenPresented.Invoke();
    fake->bannerAdScreenDismissed.Invoke();
    fake->bannerAdLeftApplication.Invoke();
    EXPECT_EQ(ads->DebutText(),
              "RewardedVideoAvailabilityChangedEvent value = True\n"
              "RewardedVideoAvailabilityChangedEvent value = False\n"
              "RewardedVideoAdOpenedEvent\nRewardedVideoAdStartedEvent\nRewardedVideoAdEndedEvent\n"
              "RewardedVideoAdClickedEvent name = Gem\n"
              "InterstitialAdReadyEvent\nInterstitialAdLoadFailedEvent code = 2 des = No fill\n"
              "InterstitialAdClickedEvent\nBannerAdClickedEvent\nBannerAdScreenPresentedEvent\n"
              "BannerAdScreenDismissedEvent\nBannerAdLeftApplicationEvent\n");
    // Nothing is ready, so this takes the refused path with empty callbacks, which has to be
    // accepted. The log is emptied even though no ad is shown.
    ads->ShowInterstitial({}, {});
    EXPECT_EQ(ads->DebutText(), "");
    // Puts a line in the log before each request; without it, an empty log afterwards would prove
    // nothing.
    fake->bannerAdClicked.Invoke();
    ads->ShowRewardVideo({}, {}, {});
    EXPECT_EQ(ads->DebutText(), "");
    fake->bannerAdClicked.Invoke();
    ads->LoadBanner({});
    EXPECT_EQ(ads->DebutText(), "");
    fake->bannerAdClicked.Invoke();
    ads->InitDebugLog();
    EXPECT_EQ(ads->DebutText(), "");

    // Retries run without end while nothing fills; the log keeps the newest lines only.
    for (int i = 0; i < 250; ++i) fake->interstitialAdLoadFailed.Invoke({i, "No fill"});
    EXPECT_EQ(std::count(ads->DebutText().begin(), ads->DebutText().end(), '\n'), 100);
    EXPECT_EQ(ads->DebutText().rfind("InterstitialAdLoadFailedEvent code = 249 des = No fill\n"),
              ads->DebutText().size() - std::string("InterstitialAdLoadFailedEvent code = 249 des = No fill\n").size());
    EXPECT_EQ(ads->DebutText().find("InterstitialAdLoadFailedEvent code = 150 "), 0u);
}

// The local network of this build with its own drawing, as the game runs it headless.
TEST_F(ServicesFixture, LocalNetworkDrawsTheBannerAndAnInterstitialThatClosesByItself) {
    StartSandbox();
    auto* ads = AdNetworkManager::Instance();
    ads->Initialize();
    ads->LoadBanner([ads] { ads->ShowBanner(); });
    // Long enough for the local network to finish loading both the banner and the first
    // interstitial, which are checked below.
    rt->StepSeconds(0.7f);
    auto* local = dynamic_cast<Engine::AdNetworkLocal*>(&Engine::AdNetwork::Get());
    ASSERT_NE(local, nullptr);
    auto presenter = std::dynamic_pointer_cast<AdsCanvasPresenter>(local->presenter());
    ASSERT_TRUE(presenter);
    ASSERT_NE(presenter->Banner(), nullptr);
    EXPECT_TRUE(presenter->Banner()->activeInHierarchy());
    EXPECT_FALSE(presenter->FullScreen()->activeInHierarchy());
    EXPECT_FALSE(presenter->IsInteractive());
    // On a notched phone the banner sits above the home indicator, and goes back down without one.
    auto* bannerRect = presenter->Banner()->GetComponent<Engine::RectTransform>();
    const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
    // The safe area starts at the inset and loses that much height: on a screen 720 high, 5
    // percent is 36, leaving 684. The second pass uses 0 to see the banner return to the bottom
    // edge.
    for (float inset : {0.05f * h, 0.f}) {
        Engine::Screen::SetSafeArea({0, inset, w, h - inset});
        // One frame lets the banner take up the new safe area before its place is measured, to
        // within one pixel.
        rt->Step(1.f / 60.f);
        EXPECT_NEAR(HudArea::ScreenRectOf(bannerRect).y, inset, 1.f) << "bottom inset " << inset;
    }
    ASSERT_TRUE(ads->IsInterstitialValid());

    int closed = 0, errors = 0;
    ads->ShowInterstitial([&] { ++closed; }, [&] { ++errors; });
    EXPECT_TRUE(presenter->FullScreen()->activeInHierarchy());
    EXPECT_EQ(presenter->Title()->text(), "Advertisement");
    // The interstitial closes by itself at about three seconds: still open at 2.9, closed at 3.1.
    rt->StepSeconds(2.9f);
    EXPECT_EQ(closed, 0);
    rt->StepSeconds(0.2f);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(presenter->FullScreen()->activeInHierarchy());
    rt->StepSeconds(0.6f);
    ASSERT_TRUE(ads->IsInterstitialValid()) << "the next interstitial loaded after the close";

    // The close button does the same at once.
    ads->ShowInterstitial([&] { ++closed; }, [&] { ++errors; });
    // No time is stepped after the press, so closed must go from 1 to 2 within the call.
    presenter->CloseButton()->Press();
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(ads->IsInterstitialShowing());

    ads->HideBanner();
    EXPECT_FALSE(presenter->Banner()->activeInHierarchy());
}

TEST_F(ServicesFixture, LocalNetworkToldToHaveNoFillLeavesNothingToShow) {
    // Works on a copy, so the shared configuration object is not altered. It is put in place
    // before Initialize, since the first interstitial load happens there and must already find no
    // fill.
    auto config = std::make_shared<AdNetworkConfig>(*AdNetworkConfig::Instance());
    config->SetLocalMode("NoFill");
    AdNetworkConfig::SetInstance(config);
    StartSandbox();
    auto* ads = AdNetworkManager::Instance();
    ads->Initialize();
    int loaded = 0, errors = 0;
    ads->LoadBanner([&] { ++loaded; });
    // Leaves room for the first loads and for retries two seconds apart, so the checks hold across
    // repeated failures and not just the first.
    rt->StepSeconds(5.f);
    EXPECT_EQ(loaded, 0);
    EXPECT_FALSE(ads->IsInterstitialValid());
    EXPECT_NE(ads->DebutText().find("BannerAdLoadFailedEvent code = 2 des = No fill"), std::string::npos) << ads->DebutText();
    EXPECT_NE(ads->DebutText().find("InterstitialAdLoadFailedEvent code = 2 des = No fill"), std::string::npos);
    ads->ShowInterstitial([] {}, [&] { ++errors; });
    EXPECT_EQ(errors, 1);
}
