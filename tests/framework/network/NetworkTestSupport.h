#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/BasicConfig.h"

namespace NetTest {

// A runtime with a memory-only preference store, the basic configuration set in code (debug mode
// on, so network logs keep their lines) and every engine log line kept for inspection.
class Fixture {
public:
    explicit Fixture(bool debugMode = true) : runtime_(Options()) {
        auto config = std::make_shared<QV::BasicConfig>();
        config->SetEncryptHashKey("NetworkTestSaveKey-0123456789");
        config->SetIsDebugMode(debugMode);
        QV::BasicConfig::SetInstance(config);
        config_ = config.get();
        sink_ = Engine::Log::AddSink([this](Engine::LogLevel, std::string_view m) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(m);
        });
        previousLevel_ = Engine::Log::ConsoleLevel();
        Engine::Log::SetConsoleLevel(Engine::LogLevel::None);
    }
    ~Fixture() {
        Engine::Log::SetConsoleLevel(previousLevel_);
        Engine::Log::RemoveSink(sink_);
    }

    Engine::Runtime& runtime() { return runtime_; }
    QV::BasicConfig& config() { return *config_; }
    std::vector<std::string> EngineLog() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    static Engine::RuntimeOptions Options() {
        Engine::RuntimeOptions o;
        o.contentPath = TARN_SOURCE_DIR "/content";
        return o;
    }
    Engine::Runtime runtime_;
    QV::BasicConfig* config_ = nullptr;
    std::mutex mutex_;
    std::vector<std::string> lines_;
    int sink_ = 0;
    Engine::LogLevel previousLevel_ = Engine::LogLevel::Info;
};

}  // namespace NetTest
