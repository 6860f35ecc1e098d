/*
 * Drives the static event and progression managers against the runtime's local services, and the
 * event manager also against a stub that throws, then compares the JSON lines in the data folder
 * and the lines of the logs. The event manager starts asynchronously: Initialize launches a check
 * that reports on a worker thread, so a test has to wait for that thread before it reads the flag,
 * the callbacks' results or the records. The progression manager can be used as soon as its
 * Initialize returns. Framework log expectations come after a runtime step, which brings over what
 * the worker wrote.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "tarn/engine/services/AnalyticsLocal.h"
#include "tarn/game/services/EventAnalyticsManager.h"
#include "tarn/game/services/ProgressionAnalyticsManager.h"
#include "ServicesFixture.h"

using namespace Tarn;
using nlohmann::json;

namespace {

// The order of the members here is free, since nlohmann's default json compares objects by key.
// The type tag is passed apart from the value, so a score sent as text would not match 1234 with
// "int".
json Event(const char* name, const char* parameter, json value, const char* type) {
    return {{"type", "event"}, {"name", name}, {"parameter", parameter}, {"value", value}, {"valueType", type}};
}

// Starts the sandbox in SetUp, so no scene content runs and the records hold what the test itself
// sends.
class AnalyticsManagersTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        StartSandbox();
    }
    // The local event service of this runtime, once its start-up check has reported.
    void WaitForEventService() {
        // The cast gives null when a test has installed another service. The assertion then leaves
        // just this helper, and the test body goes on after the recorded failure.
        auto local = std::dynamic_pointer_cast<Engine::AnalyticsLocalEventService>(Engine::AnalyticsEventService::Get());
        ASSERT_TRUE(local);
        local->WaitForCheck();
    }
};

// Refuses every event, as a service may.
class ThrowingEventService : public Engine::AnalyticsEventService {
public:
    // Answers from a thread of its own, as the local service does. The callback is copied into the
    // thread because the parameter is gone once this call returns. Assigning to a thread that is
    // still joinable ends the program, so a second check needs a join first.
    void CheckDependenciesAsync(std::function<void(Engine::AnalyticsAvailability)> done) override {
        worker = std::thread([done] { done(Engine::AnalyticsAvailability::Available); });
    }
    void LogAppOpen() override { throw std::runtime_error("app open refused"); }
    void LogEvent(std::string_view, std::string_view, const Value&) override { throw std::runtime_error("event refused"); }
    // Destroying a joinable std::thread ends the program. A test that has already joined the
    // worker leaves nothing to do here.
    ~ThrowingEventService() override {
        if (worker.joinable()) worker.join();
    }
    std::thread worker;
};

}  // namespace

TEST_F(AnalyticsManagersTest, EventsBeforeTheServiceIsReadyDoNothing) {
    EventAnalyticsManager::SendBootEvent();
    EventAnalyticsManager::SendGameWinEvent();
    EventAnalyticsManager::SendScoreEvent(3);
    EXPECT_FALSE(EventAnalyticsManager::IsInitialized());
    EXPECT_TRUE(Records("analytics/events.jsonl").empty());
}

TEST_F(AnalyticsManagersTest, TheStartUpCheckSetsTheFlagOnAWorkerThreadThenEventsCarryTheirNames) {
    // Starts as true, and flagInCallback as false, so that a callback that never ran fails the
    // expectations below.
    std::atomic<bool> onMain{true};
    std::thread::id mainThread = std::this_thread::get_id();
    bool flagInCallback = false;
    // The callback uses locals of this test by reference, so the wait below must come before they
    // go away. Sending the boot event from inside it shows that the flag is already set when the
    // callback runs, and puts Boot directly after the appOpen record.
    EventAnalyticsManager::Initialize(
        [&] {
            onMain = std::this_thread::get_id() == mainThread;
            flagInCallback = EventAnalyticsManager::IsInitialized();
            EventAnalyticsManager::SendBootEvent();
        },
        nullptr);
    WaitForEventService();
    EXPECT_TRUE(EventAnalyticsManager::IsInitialized());
    EXPECT_FALSE(onMain) << "the check reports on the service's worker thread";
    EXPECT_TRUE(flagInCallback);

    EventAnalyticsManager::SendGameWinEvent();
    EventAnalyticsManager::SendGameLoseEvent();
    EventAnalyticsManager::SendScoreEvent(1234);
    EventAnalyticsManager::SendResultButtonEvent();
    EXPECT_EQ(Records("analytics/events.jsonl"),
              (std::vector<json>{{{"type", "appOpen"}},
                                 Event("Boot", "Boot", "Boot", "string"),
                                 Event("GameScene", "Result", "Win", "string"),
                                 Event("GameScene", "Result", "Lose", "string"),
                                 Event("GameScene", "Score", 1234, "int"),
                                 Event("ResultScene", "ClickButton", "Next", "string")}));

    // Lines written on the worker reach the framework log at the next frame.
    EXPECT_FALSE(FrameworkLogContains("EventAnalyticsManager: initialised"));
    rt->Step(1 / 60.f);
    EXPECT_TRUE(FrameworkLogContains("EventAnalyticsManager: initialised"));
    EXPECT_TRUE(FrameworkLogContains("EventAnalyticsManager: the boot event was sent"));
}

TEST_F(ServicesFixture, AFailedStartUpCheckCallsOnErrorLogsAndLeavesTheServiceOff) {
    // A data folder that cannot hold the analytics file.
    std::ofstream(dataDir / "taken") << "x";
    // "taken" is a regular file, so no folder or file can be created beneath it. This replaces the
    // runtime made in SetUp, while the engine log sink stays registered and hears the new one.
    MakeRuntime((dataDir / "taken").string());
    StartSandbox();
    std::atomic<int> initialized{0}, errors{0};
    EventAnalyticsManager::Initialize([&] { ++initialized; }, [&] { ++errors; });
    std::dynamic_pointer_cast<Engine::AnalyticsLocalEventService>(Engine::AnalyticsEventService::Get())->WaitForCheck();
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(initialized, 0);
    EXPECT_FALSE(EventAnalyticsManager::IsInitialized());
    EXPECT_NO_THROW(EventAnalyticsManager::SendGameWinEvent());
    rt->Step(1 / 60.f);
    // The framework log keeps the error with its colour tag; the engine log is searched for the
    // plain words.
    EXPECT_TRUE(FrameworkLogContains("<color=red>EventAnalyticsManager: initialisation failed: Unavailable</color>"));
    EXPECT_TRUE(EngineLogContains("EventAnalyticsManager: initialisation failed"));
}

TEST_F(AnalyticsManagersTest, ExceptionsOfTheServiceAreLoggedAndNeverReachTheCaller) {
    // Installed before Initialize, which starts the check on the service it finds at that moment.
    auto service = std::make_shared<ThrowingEventService>();
    Engine::AnalyticsEventService::Install(service);
    std::atomic<int> initialized{0};
    EventAnalyticsManager::Initialize([&] { ++initialized; }, nullptr);
    // Returns when the whole callback has run, including the refused app-open event, so the
    // counter is final. It relies on Initialize having started the check before returning: joining
    // a thread that was never started throws.
    service->worker.join();
    EXPECT_EQ(initialized, 1) << "a failed app-open event does not stop the start";
    EXPECT_NO_THROW(EventAnalyticsManager::SendGameWinEvent());
    rt->Step(1 / 60.f);
    EXPECT_TRUE(FrameworkLogContains("the app-open event failed: app open refused"));
    EXPECT_TRUE(FrameworkLogContains("sending GameScene failed: event refused"));
}

TEST_F(AnalyticsManagersTest, ProgressionSendsADesignEventThenAProgressionEventOnceStarted) {
    // Calls made before Initialize are dropped, not queued: "early" is missing from the expected
    // records, whose first dimension is "groupA".
    ProgressionAnalyticsManager::SendBootEvent();
    ProgressionAnalyticsManager::SetDimension("early");
    EXPECT_FALSE(ProgressionAnalyticsManager::IsInitialized());
    EXPECT_TRUE(Records("analytics/progression.jsonl").empty());

    ProgressionAnalyticsManager::Initialize();
    ProgressionAnalyticsManager::SetDimension("groupA");
    ProgressionAnalyticsManager::SendBootEvent();
    ProgressionAnalyticsManager::SendWinEvent();
    ProgressionAnalyticsManager::SendLoseEvent();
    // The streak is padded to at least two digits and never cut: 7 gives WinStreak_07 and 123
    // gives WinStreak_123.
    ProgressionAnalyticsManager::SendWinStreak(7);
    ProgressionAnalyticsManager::SendWinStreak(123);
    ProgressionAnalyticsManager::SendNextButtonEvent();
    ProgressionAnalyticsManager::SendTitleButtonEvent();
    ProgressionAnalyticsManager::SendChangeNameButtonEvent();

    auto design = [](const char* n) { return json{{"type", "design"}, {"name", n}}; };
    auto progression = [](const char* s, const char* n) { return json{{"type", "progression"}, {"status", s}, {"name", n}}; };
    EXPECT_EQ(Records("analytics/progression.jsonl"),
              (std::vector<json>{{{"type", "initialize"}},
                                 {{"type", "dimension"}, {"slot", 1}, {"value", "groupA"}},
                                 design("Boot"), progression("start", "BootProgress"),
                                 design("Win"), progression("complete", "Win"),
                                 design("Win"), progression("complete", "Lose"),
                                 design("WinStreak"), progression("complete", "WinStreak_07"),
                                 design("WinStreak"), progression("complete", "WinStreak_123"),
                                 design("NextButton"), progression("start", "NextButton"),
                                 design("TitleButton"), progression("start", "TitleButton"),
                                 design("ChangeNameButton"), progression("start", "ChangeNameButton")}));
    EXPECT_EQ(ProgressionAnalyticsManager::WinStreakName(0), "WinStreak_00");
    // The sign stands outside the padding, so -3 becomes -03 and not -3.
    EXPECT_EQ(ProgressionAnalyticsManager::WinStreakName(-3), "WinStreak_-03");
}
