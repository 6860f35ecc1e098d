/*
 * Gives each service test a game runtime over the source tree's content, a data folder of its own,
 * and a view of what was logged and recorded. SetUp creates the folder, then the runtime, then the
 * engine log sink; TearDown drops the runtime first. Engine log lines are collected through the
 * sink under a mutex, while the framework log is read where it is kept. The fake ad network writes
 * its calls to its own list or to one it shares with other fakes.
 */
#pragma once
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/services/AdNetwork.h"
#include "tarn/framework/core/QVDebug.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/GameSetup.h"

// A runtime over the real content with a fresh data folder, and what both logs received.
class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run side by side out of each other's
        // files.
        dataDir = std::filesystem::temp_directory_path() /
                  ("tarn-services-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left, since old records
        // would be read as new ones.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        MakeRuntime(dataDir.string());
        // Added after the first runtime is made, so engineLines has nothing from its construction.
        // Each line is copied because the view need not last beyond the call, and the lock covers
        // a line logged on another thread during a search.
        sink = Engine::Log::AddSink([this](Engine::LogLevel, std::string_view line) {
            std::lock_guard lock(mutex);
            engineLines.emplace_back(line);
        });
    }
    void TearDown() override {
        // The runtime goes first, so that the sink still takes what it logs while closing. The
        // sink holds this fixture's address and must be removed before the fixture ends. The
        // folder goes last, when its user is gone.
        rt.reset();
        Engine::Log::RemoveSink(sink);
        std::filesystem::remove_all(dataDir);
    }
    void MakeRuntime(const std::string& dataPath) {
        // Destroys the old runtime before the new one is built; the assignment below alone would
        // have both alive for a moment.
        rt.reset();
        Engine::RuntimeOptions o;
        o.contentPath = std::string(TARN_SOURCE_DIR) + "/content";
        o.dataPath = dataPath;
        rt = std::make_unique<Engine::Runtime>(o);
        Tarn::InstallGame(*rt);
        // The framework keeps its logs, which these tests read, only in debug mode.
        if (auto* basic = QV::BasicConfig::Instance()) basic->SetIsDebugMode(true);
    }
    // A first scene of nothing: every scene of the test loads empty.
    void StartSandbox() {
        // Set before the first scene starts, because that scene is already asked of this source.
        // Returning true without adding objects reports a successful, empty load.
        rt->SetSceneSource([](Engine::Scene&, std::string&) { return true; });
        rt->StartFirstScene("Sandbox");
    }
    bool EngineLogContains(const std::string& part) {
        std::lock_guard lock(mutex);
        for (auto& l : engineLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    static bool FrameworkLogContains(const std::string& part) {
        for (auto& l : QV::QVDebug::BasicLogObject().Logs())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // The records of a JSON-lines file of the data folder, without their time stamps.
    std::vector<nlohmann::json> Records(const std::string& relative) {
        std::vector<nlohmann::json> out;
        // A file that was never written leaves the stream failed, so the loop does not run and the
        // result is empty. A line that is not JSON throws out of parse and fails the test.
        std::ifstream in(dataDir / relative);
        std::string line;
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line);
            j.erase("time");
            out.push_back(j);
        }
        return out;
    }

    std::filesystem::path dataDir;
    std::unique_ptr<Engine::Runtime> rt;
    std::mutex mutex;
    std::vector<std::string> engineLines;
    int sink = 0;
};

// An ad network that records what it is asked and raises events when the test says so.
class FakeAdNetwork : public Engine::AdNetwork {
public:
    explicit FakeAdNetwork(std::vector<std::string>* shared = nullptr) : calls(shared ? shared : &own) {}

    void SetClientSideCallbacks(bool enabled) override {
        if (SetClientSideCallbacksHook) SetClientSideCallbacksHook();
        calls->push_back(std::string("ads.clientSideCallbacks ") + (enabled ? "on" : "off"));
    }
    void Init(const std::string& appKey) override { calls->push_back("ads.init " + appKey); }
    void ShouldTrackNetworkState(bool) override { calls->push_back("ads.trackNetworkState"); }
    void ValidateIntegration() override { calls->push_back("ads.validate"); }
    bool IsRewardedVideoAvailable() const override { return rewardedAvailable; }
    void ShowRewardedVideo() override {
        calls->push_back("ads.showRewarded");
        // A shown ad is used up, as an interstitial is below, so a test sets the flag again for
        // the next one. The call is recorded whether or not an ad was ready.
        rewardedAvailable = false;
    }
    bool IsInterstitialReady() const override { return interstitialReady; }
    void LoadInterstitial() override { calls->push_back("ads.loadInterstitial"); }
    void ShowInterstitial() override {
        calls->push_back("ads.showInterstitial");
        interstitialReady = false;
    }
    void LoadBanner(Engine::AdBannerSize, Engine::AdBannerPosition position) override {
        calls->push_back(position == Engine::AdBannerPosition::Bottom ? "ads.loadBanner bottom" : "ads.loadBanner top");
    }
    void DisplayBanner() override { calls->push_back("ads.displayBanner"); }
    void HideBanner() override { calls->push_back("ads.hideBanner"); }
    void DestroyBanner() override { calls->push_back("ads.destroyBanner"); }

    // Compares whole entries: "ads.init" does not count "ads.init" followed by a key.
    int Count(const std::string& call) const {
        int n = 0;
        for (auto& c : *calls) n += c == call ? 1 : 0;
        return n;
    }

    std::function<void()> SetClientSideCallbacksHook;
    bool interstitialReady = false;
    bool rewardedAvailable = false;
    std::vector<std::string> own;
    // Points at own unless the constructor was given a list, which then has to outlive the fake.
    std::vector<std::string>* calls;
};
