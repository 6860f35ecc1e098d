#pragma once
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "tarn/engine/core/Log.h"

namespace QV {

// The lines of the debug console's log page: what the engine log and the framework's in-memory
// logs (QVDebug) receive while it exists, in arrival order, the oldest dropped beyond Capacity.
class DebugConsoleLog {
public:
    static constexpr std::size_t Capacity = 2000;
    static constexpr const char* EngineSource = "Engine";

    struct Line {
        Engine::LogLevel level = Engine::LogLevel::Info;
        std::string source;  // "Engine", or the framework log's name
        std::string text;    // without the framework's colour markup
    };

    DebugConsoleLog();
    ~DebugConsoleLog();
    DebugConsoleLog(const DebugConsoleLog&) = delete;
    DebugConsoleLog& operator=(const DebugConsoleLog&) = delete;

    // The lines at `atLeast` or above, oldest first.
    std::vector<Line> Lines(Engine::LogLevel atLeast) const;
    void Clear();

private:
    void Add(Line line);

    mutable std::mutex mutex_;
    std::deque<Line> lines_;
    int engineSink_ = 0;
    int frameworkObserver_ = 0;
};

}  // namespace QV
