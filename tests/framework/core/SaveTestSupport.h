/*
 * Gives save and log tests a known key, a store of their own and a record of logged errors. The
 * constructor starts the runtime first, then installs the config and hooks into the log; the
 * destructor undoes the log changes while the runtime member is still alive.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/BasicConfig.h"

namespace TestSave {

// A runtime (memory-only preference store unless a data folder is given) with the basic
// configuration set in code, and the error lines logged while it lives.
class SaveFixture {
public:
    explicit SaveFixture(std::string keyMaterial = "TarnSaveKey-2026-and-more", std::string dataPath = {})
        : runtime_(Options(std::move(dataPath))) {
        auto config = std::make_shared<QV::BasicConfig>();
        config->SetEncryptHashKey(std::move(keyMaterial));
        QV::BasicConfig::SetInstance(config);
        // A plain pointer that does not keep the config alive, so config() is meant for use while
        // this instance is installed.
        config_ = config.get();
        // The sink captures this, so it has to be removed before the fixture ends, and the fixture
        // must not be copied.
        sink_ = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view message) {
            if (level == Engine::LogLevel::Error) errors.emplace_back(message);
        });
        previousLevel_ = Engine::Log::ConsoleLevel();
        Engine::Log::SetConsoleLevel(Engine::LogLevel::None);
    }
    ~SaveFixture() {
        Engine::Log::SetConsoleLevel(previousLevel_);
        Engine::Log::RemoveSink(sink_);
    }

    QV::BasicConfig& config() { return *config_; }
    std::vector<std::string> errors;

private:
    static Engine::RuntimeOptions Options(std::string dataPath) {
        Engine::RuntimeOptions o;
        o.dataPath = std::move(dataPath);
        return o;
    }
    Engine::Runtime runtime_;
    QV::BasicConfig* config_ = nullptr;
    int sink_ = 0;
    Engine::LogLevel previousLevel_ = Engine::LogLevel::Info;
};

}  // namespace TestSave
