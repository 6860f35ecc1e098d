/*
 * Boots the game from its first scene and checks which service calls that makes, in which order,
 * and that they are made once. One test installs recorders for ads, events, progression and the
 * social SDK that append to a single list, so the order across services shows in a plain
 * comparison of strings. The event recorder holds back the answer to its check until the test
 * gives it, which separates what the boot does itself from what waits for the check. The other
 * test keeps the local services and looks at the files, the consent object and the banner they
 * produce.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/services/AdNetworkLocal.h"
#include "tarn/engine/services/Analytics.h"
#include "tarn/engine/services/AnalyticsLocal.h"
#include "tarn/engine/services/SocialSdk.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/flow/BootScene.h"
#include "tarn/game/flow/SceneLoader.h"
#include "tarn/game/services/ATTManager.h"
#include "tarn/game/services/AdNetworkManager.h"
#include "tarn/game/services/AdsCanvasPresenter.h"
#include "tarn/game/services/EventAnalyticsManager.h"
#include "tarn/game/services/ProgressionAnalyticsManager.h"
#include "ServicesFixture.h"

using namespace Tarn;
using nlohmann::json;

namespace {

// Platform services that write what they are asked into one shared list.
class RecordingEvents : public Engine::AnalyticsEventService {
public:
    explicit RecordingEvents(std::vector<std::string>& calls) : calls(calls) {}
    void CheckDependenciesAsync(std::function<void(Engine::AnalyticsAvailability)> done) override {
        calls.push_back("events.check");
        pending = std::move(done);  // reported by the test, after the boot scene has finished
    }
    void LogAppOpen() override { calls.push_back("events.appOpen"); }
    void LogEvent(std::string_view name, std::string_view parameter, const Value& value) override {
        // Takes string values only, as the boot event has; std::get throws for a value of another
        // type, such as an integer score.
        calls.push_back("events." + std::string(name) + "/" + std::string(parameter) + "/" + std::get<std::string>(value));
    }
    // Belongs to the test and is shared by the recorders, so it has to outlive every call made
    // into them.
    std::vector<std::string>& calls;
    // Empty until the check is asked for. Calling an empty std::function throws, which is why the
    // test asserts it first.
    std::function<void(Engine::AnalyticsAvailability)> pending;
};

class RecordingProgression : public Engine::AnalyticsProgressionService {
public:
    explicit RecordingProgression(std::vector<std::string>& calls) : calls(calls) {}
    void Initialize() override { calls.push_back("progression.initialize"); }
    void SetCustomDimension01(std::string_view d) override { calls.push_back("progression.dimension " + std::string(d)); }
    void AddDesignEvent(std::string_view n) override { calls.push_back("progression.design " + std::string(n)); }
    void AddProgressionEvent(Engine::AnalyticsProgressionStatus s, std::string_view n) override {
        // The status goes in as its text, so the boot gives "progression.start BootProgress".
        calls.push_back(std::string("progression.") + Engine::ToString(s) + " " + std::string(n));
    }
    std::vector<std::string>& calls;
};

class RecordingSocial : public Engine::SocialSdk {
public:
    explicit RecordingSocial(std::vector<std::string>& calls) : calls(calls) {}
    bool IsInitialized() const override { return true; }
    // Completes inside the call, after its own entry is written, so anything the game does on
    // completion is listed behind "social.init" without another frame.
    void Init(std::function<void()> done) override {
        calls.push_back("social.init");
        done();
    }
    void ActivateApp() override { calls.push_back("social.activate"); }
    std::vector<std::string>& calls;
};

class BootServicesTest : public ServicesFixture {
protected:
    // Boot from the real first scene, as the program does.
    void Boot() {
        // The count is not tied to a runtime. Without the reset, a second boot in the same process
        // would find it above zero and the loop below would not step at all.
        BootScene::ResetInitializeCount();
        ASSERT_TRUE(rt->StartFirstScene("Boot"));
        // Start-up objects, the loader's second load of Boot, one frame, then Initialize.
        for (int frame = 0; frame < 30 && BootScene::InitializeCount() == 0; ++frame) rt->Step(1 / 60.f);
        // A boot that never gets there fails here after 30 frames, half a second of game time,
        // instead of looping for ever.
        ASSERT_EQ(BootScene::InitializeCount(), 1);
    }
    std::string ActiveScene() { return Engine::SceneManager::GetActiveScene()->name(); }
};

}  // namespace

TEST_F(BootServicesTest, BringsTheServicesUpInOrderOnceThenChangesToTheMainGame) {
    for (bool debug : {false, true}) {
        MakeRuntime(dataDir.string());
        // Has to follow MakeRuntime, which turns debug mode on. The flag decides which ad key is
        // used and whether the social SDK is started.
        QV::BasicConfig::Instance()->SetIsDebugMode(debug);
        std::vector<std::string> calls;
        auto ads = std::make_shared<FakeAdNetwork>(&calls);
        auto events = std::make_shared<RecordingEvents>(calls);
        // The recorders go in after the new runtime is made and before Boot, whose first calls
        // they must catch.
        Engine::AdNetwork::Install(ads);
        Engine::AnalyticsEventService::Install(events);
        Engine::AnalyticsProgressionService::Install(std::make_shared<RecordingProgression>(calls));
        Engine::SocialSdk::Install(std::make_shared<RecordingSocial>(calls));
        // The consent manager must exist before the ad network starts.
        ads->SetClientSideCallbacksHook = [&] {
            // The fake runs this hook before it writes its own entry, so "att exists" heads the
            // list, in front of "ads.clientSideCallbacks on".
            calls.push_back(Engine::Runtime::Current().Find("ATTManager") ? "att exists" : "att missing");
        };

        Boot();
        EXPECT_EQ(BootScene::InitializeCount(), 1);
        std::string key = debug ? "b6a2c08d" : "7fb39e4c2";
        std::vector<std::string> expected{"att exists", "ads.clientSideCallbacks on", "ads.init " + key,
                                          "ads.trackNetworkState", "ads.validate", "ads.loadInterstitial",
                                          "ads.loadBanner bottom", "events.check"};
        // A release boot adds the social SDK between the event check and the progression service.
        // The progression entries are expected although the check is still unanswered, so the boot
        // does not wait for it.
        if (!debug) {
            expected.push_back("social.init");
            expected.push_back("social.activate");
        }
        for (const char* c : {"progression.initialize", "progression.design Boot", "progression.start BootProgress"})
            expected.push_back(c);
        EXPECT_EQ(calls, expected) << (debug ? "debug" : "release");

        rt->StepFrames(3);
        // The engine's active scene and the loader's own idea of the current scene are kept apart,
        // and both must have changed.
        EXPECT_EQ(ActiveScene(), "MainGame");
        EXPECT_EQ(SceneLoader::Instance()->CurrentSceneName(), SceneName::MainGame);

        // The banner shows as soon as it has loaded; the event service's boot event follows its check.
        calls.clear();
        ads->bannerAdLoaded.Invoke();
        ASSERT_TRUE(events->pending);
        // Runs on the test's thread, so the app-open and boot entries are in the list when it
        // returns. The list was cleared before, so it holds just what the loaded banner and this
        // answer cause.
        events->pending(Engine::AnalyticsAvailability::Available);
        EXPECT_EQ(calls, (std::vector<std::string>{"ads.displayBanner", "events.appOpen", "events.Boot/Boot/Boot"}));
        rt->StepFrames(30);
        EXPECT_EQ(BootScene::InitializeCount(), 1) << "the services are brought up once";
    }
}

TEST_F(BootServicesTest, WithTheLocalServicesTheBootEventsAreWrittenAndTheBannerIsDrawn) {
    Boot();
    auto local = std::dynamic_pointer_cast<Engine::AnalyticsLocalEventService>(Engine::AnalyticsEventService::Get());
    ASSERT_TRUE(local);
    local->WaitForCheck();
    // Leaves time for the scene change and for the local ad network to load the banner and the
    // interstitial that are checked below.
    rt->StepSeconds(1.f);
    EXPECT_EQ(ActiveScene(), "MainGame");
    EXPECT_EQ(BootScene::InitializeCount(), 1);

    EXPECT_EQ(Records("analytics/events.jsonl"),
              (std::vector<json>{{{"type", "appOpen"}},
                                 {{"type", "event"}, {"name", "Boot"}, {"parameter", "Boot"}, {"value", "Boot"}, {"valueType", "string"}}}));
    EXPECT_EQ(Records("analytics/progression.jsonl"),
              (std::vector<json>{{{"type", "initialize"}},
                                 {{"type", "design"}, {"name", "Boot"}},
                                 {{"type", "progression"}, {"status", "start"}, {"name", "BootProgress"}}}));

    auto* att = ATTManager::Instance();
    ASSERT_NE(att, nullptr);
    EXPECT_EQ(att->gameObject()->Name(), "ATTManager");
    EXPECT_EQ(att->gameObject()->scene(), &rt->PersistentScene()) << "kept across scene loads";

    // A cast of the address gives null when another network is installed, where a cast of the
    // reference would throw.
    auto* network = dynamic_cast<Engine::AdNetworkLocal*>(&Engine::AdNetwork::Get());
    ASSERT_NE(network, nullptr);
    EXPECT_TRUE(network->IsBannerDisplayed());
    auto presenter = std::dynamic_pointer_cast<AdsCanvasPresenter>(network->presenter());
    ASSERT_TRUE(presenter && presenter->Banner());
    EXPECT_TRUE(presenter->Banner()->activeInHierarchy());
    EXPECT_TRUE(AdNetworkManager::Instance()->IsInterstitialValid());
    EXPECT_TRUE(EventAnalyticsManager::IsInitialized());
    EXPECT_TRUE(ProgressionAnalyticsManager::IsInitialized());
}
