/*
 * Exercises the local analytics services against real files and checks what ends up in them. The
 * tests log through a service, then parse its output line by line as JSON and compare the records,
 * after taking out the time stamp that differs from run to run. Some tests build a service
 * directly on a path in a temporary folder; others fetch it through Get() while a Runtime is
 * alive, and then the Runtime's data path decides where the file goes.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/services/Analytics.h"
#include "tarn/engine/services/AnalyticsLocal.h"
#include "tarn/tests/engine/platform/TempDir.h"

using namespace Engine;

namespace {

// A file that cannot be opened gives an empty result, so callers check the count before they
// index. parse throws on invalid text, which makes a broken line fail the test instead of being
// skipped.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
    return out;
}

// Works on a copy, so the caller's record keeps its time. With the time gone the rest can be
// compared for exact equality, which also catches unexpected extra fields.
nlohmann::json WithoutTime(nlohmann::json j) {
    EXPECT_TRUE(j.contains("time") && j["time"].is_string()) << j.dump();
    j.erase("time");
    return j;
}

}  // namespace

TEST(AnalyticsLocal, EventsAreJsonLinesWithTypedValuesInTheDataFolder) {
    // Declared before the Runtime, so it is destroyed after it.
    TestFs::TempDir dir;
    RuntimeOptions o;
    o.dataPath = dir.path();
    Runtime rt(o);
    auto service = std::dynamic_pointer_cast<AnalyticsLocalEventService>(AnalyticsEventService::Get());
    ASSERT_TRUE(service) << "the local service serves unless another is installed";
    EXPECT_EQ(service->path(), dir / "analytics/events.jsonl");

    service->LogAppOpen();
    service->LogEvent("GameScene", "Result", std::string("Win"));
    service->LogEvent("GameScene", "Score", 12);
    // 5,000,000,000 is above the 32-bit maximum of 2,147,483,647, so a value narrowed to int on
    // the way would not compare equal below.
    service->LogEvent("GameScene", "Total", std::int64_t{5'000'000'000});
    service->LogEvent("GameScene", "Rate", 0.25);
    // The line break has to be escaped in the file. Written raw, it would split the record and
    // parsing its first half would throw.
    service->LogEvent("GameScene", "Name", std::string("\"quoted\"\nline"));

    auto lines = ReadLines(service->path());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(WithoutTime(lines[0]), nlohmann::json({{"type", "appOpen"}}));
    EXPECT_EQ(WithoutTime(lines[1]),
              nlohmann::json({{"type", "event"}, {"name", "GameScene"}, {"parameter", "Result"}, {"value", "Win"}, {"valueType", "string"}}));
    EXPECT_EQ(lines[2]["value"], 12);
    EXPECT_EQ(lines[2]["valueType"], "int");
    EXPECT_EQ(lines[3]["value"], 5'000'000'000LL);
    EXPECT_EQ(lines[3]["valueType"], "long");
    EXPECT_EQ(lines[4]["value"], 0.25);
    EXPECT_EQ(lines[4]["valueType"], "double");
    EXPECT_EQ(lines[5]["value"], "\"quoted\"\nline") << "text that looks like JSON stays one line";
}

TEST(AnalyticsLocal, RefusedNamesThrowAndWriteNothing) {
    TestFs::TempDir dir;
    AnalyticsLocalEventService service(dir / "e.jsonl");
    EXPECT_THROW(service.LogEvent("", "p", 1), std::invalid_argument);
    EXPECT_THROW(service.LogEvent("n", "", 1), std::invalid_argument);
    // The length limit from both sides: 41 characters are refused, 40 are accepted.
    EXPECT_THROW(service.LogEvent(std::string(41, 'x'), "p", 1), std::invalid_argument);
    EXPECT_NO_THROW(service.LogEvent(std::string(40, 'x'), "p", 1));
    // The single line comes from the 40-character call; the three refused calls leave none.
    EXPECT_EQ(ReadLines(dir / "e.jsonl").size(), 1u);
}

TEST(AnalyticsLocal, DependencyCheckReportsOnAWorkerThreadWhetherTheFileCanBeWritten) {
    TestFs::TempDir dir;
    // The temporary stream closes at the end of this statement, so the file exists before the
    // loop. A path below it cannot be created, because a regular file stands where a folder is
    // needed.
    std::ofstream(dir / "plain-file") << "x";
    struct Case { std::string path; AnalyticsAvailability expected; };
    for (const Case& c : {Case{dir / "ok/events.jsonl", AnalyticsAvailability::Available},
                          Case{dir / "plain-file/events.jsonl", AnalyticsAvailability::Unavailable},
                          Case{"", AnalyticsAvailability::Unavailable}}) {
        AnalyticsLocalEventService service(c.path);
        std::atomic<bool> reported{false};
        std::thread::id reporter;
        // Starts as Unavailable, which two cases expect, so the check of the reported flag is what
        // proves that the callback ran.
        AnalyticsAvailability got = AnalyticsAvailability::Unavailable;
        service.CheckDependenciesAsync([&](AnalyticsAvailability a) {
            reporter = std::this_thread::get_id();
            got = a;
            reported = true;
        });
        // The callback writes to locals of this loop pass by reference, so it has to finish before
        // they are read or go out of scope.
        service.WaitForCheck();
        ASSERT_TRUE(reported) << c.path;
        EXPECT_NE(reporter, std::this_thread::get_id()) << c.path;
        EXPECT_EQ(got, c.expected) << c.path;
    }
}

TEST(AnalyticsLocal, LinesFromSeveralThreadsStayWhole) {
    TestFs::TempDir dir;
    AnalyticsLocalEventService service(dir / "e.jsonl");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run.
        threads.emplace_back([&service, t] {
            for (int i = 0; i < 200; ++i) service.LogEvent("Thread" + std::to_string(t), "Index", i);
        });
    }
    for (auto& th : threads) th.join();
    auto lines = ReadLines(dir / "e.jsonl");  // throws on a torn line
    // 4 threads times 200 events; a smaller count means lost lines.
    EXPECT_EQ(lines.size(), 800u);
}

TEST(AnalyticsLocal, ProgressionRecordsDesignAndProgressionEvents) {
    TestFs::TempDir dir;
    AnalyticsLocalProgressionService service(dir / "p.jsonl");
    service.Initialize();
    service.SetCustomDimension01("groupA");
    service.AddDesignEvent("Boot");
    service.AddProgressionEvent(AnalyticsProgressionStatus::Start, "BootProgress");
    service.AddProgressionEvent(AnalyticsProgressionStatus::Complete, "Win");
    auto lines = ReadLines(dir / "p.jsonl");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(WithoutTime(lines[0]), nlohmann::json({{"type", "initialize"}}));
    // The 01 in the method's name is recorded as slot number 1.
    EXPECT_EQ(WithoutTime(lines[1]), nlohmann::json({{"type", "dimension"}, {"slot", 1}, {"value", "groupA"}}));
    EXPECT_EQ(WithoutTime(lines[2]), nlohmann::json({{"type", "design"}, {"name", "Boot"}}));
    EXPECT_EQ(WithoutTime(lines[3]), nlohmann::json({{"type", "progression"}, {"status", "start"}, {"name", "BootProgress"}}));
    EXPECT_EQ(WithoutTime(lines[4]), nlohmann::json({{"type", "progression"}, {"status", "complete"}, {"name", "Win"}}));
}

TEST(AnalyticsLocal, WithoutADataFolderNothingIsWrittenAnywhere) {
    Runtime rt;  // no data folder
    auto events = AnalyticsEventService::Get();
    auto progression = AnalyticsProgressionService::Get();
    EXPECT_NO_THROW(events->LogAppOpen());
    EXPECT_NO_THROW(progression->AddDesignEvent("Boot"));
    EXPECT_EQ(std::dynamic_pointer_cast<AnalyticsLocalEventService>(events)->path(), "");
}
