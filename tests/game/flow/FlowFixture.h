/*
 * Gives each test an installed game over the built content, with an empty data folder of its own,
 * and collects engine log lines for the checks. SetUp creates the runtime, installs the game and
 * then attaches a log sink; TearDown undoes this in reverse. The sink and the engine log helpers
 * share a mutex, while framework lines are read from the framework's own log.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/GameSetup.h"

#include "tarn/framework/core/QVDebug.h"

// A runtime over the real content with a fresh data folder, and the lines of both logs.
class FlowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test processes running side by side out of each
        // other's folders.
        dataDir = std::filesystem::temp_directory_path() /
                  ("tarn-test-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same name may have left behind.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        Engine::RuntimeOptions o;
        o.contentPath = TARN_BUILD_CONTENT_DIR;  // the content with the sounds made by the build
        o.dataPath = dataDir.string();
        rt = std::make_unique<Engine::Runtime>(o);
        Tarn::InstallGame(*rt);
        // The framework keeps its logs, which these tests read, only in debug mode.
        if (auto* basic = QV::BasicConfig::Instance()) basic->SetIsDebugMode(true);
        // Attached after InstallGame(), so lines logged during the installation are not in
        // engineLines.
        sink = Engine::Log::AddSink([this](Engine::LogLevel, std::string_view line) {
            std::lock_guard lock(mutex);
            // Copies the text, since the view is not ours to keep after the call.
            engineLines.emplace_back(line);
        });
    }
    void TearDown() override {
        // The runtime goes first, while the sink and the members it writes to still exist, so
        // lines logged during shutdown are handled. The data folder is removed last, when the
        // runtime can no longer use it.
        rt.reset();
        Engine::Log::RemoveSink(sink);
        std::filesystem::remove_all(dataDir);
    }
    bool HasEngineLog(const std::string& line) {
        std::lock_guard lock(mutex);
        for (auto& l : engineLines)
            if (l == line) return true;
        return false;
    }
    std::size_t CountEngineLog(const std::string& containing) {
        std::lock_guard lock(mutex);
        std::size_t n = 0;
        for (auto& l : engineLines) n += l.find(containing) != std::string::npos ? 1 : 0;
        return n;
    }
    // Position of the first line equal to the text, or -1. Comparing two positions shows which was
    // logged first, but a -1 has to be ruled out beforehand.
    int IndexOfEngineLog(const std::string& line) {
        std::lock_guard lock(mutex);
        for (std::size_t i = 0; i < engineLines.size(); ++i)
            if (engineLines[i] == line) return static_cast<int>(i);
        return -1;
    }
    bool HasFrameworkLog(const std::string& line) {
        for (auto& l : QV::QVDebug::BasicLogObject().Logs())
            if (l == line) return true;
        return false;
    }

    std::filesystem::path dataDir;
    std::unique_ptr<Engine::Runtime> rt;
    std::mutex mutex;
    std::vector<std::string> engineLines;
    int sink = 0;
};
