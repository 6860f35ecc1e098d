/*
 * Passes log lines to the framework log, directly on a thread that has a current runtime and
 * through a locked queue otherwise. Install adds an Update system that calls Flush each frame, so
 * queued lines wait until an installed runtime runs one.
 */
#include "tarn/game/services/FrameworkLogRelay.h"

#include <mutex>
#include <utility>
#include <vector>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/QVDebug.h"

namespace Tarn {

namespace {
struct Pending {
    std::mutex mutex;
    std::vector<std::pair<bool, std::string>> lines;  // (is error, text)
};
// One queue for the whole process, since a thread without a runtime has no runtime service to keep
// it in.
Pending& Queue() {
    static Pending p;
    return p;
}

// Marks a runtime whose frames empty the queue. Lines of a run that ended belong to no later run.
struct RelayInstalled {
    ~RelayInstalled() {
        auto& q = Queue();
        std::lock_guard lock(q.mutex);
        q.lines.clear();
    }
};

void Write(bool isError, std::string line) {
    if (Engine::Runtime::TryCurrent()) {
        if (isError) QV::QVDebug::LogError(line);
        else QV::QVDebug::Log(line);
        return;
    }
    auto& q = Queue();
    std::lock_guard lock(q.mutex);
    q.lines.emplace_back(isError, std::move(line));
}
}  // namespace

void FrameworkLogRelay::Install() {
    auto& rt = Engine::Runtime::Current();
    // A second system would only flush an already emptied queue.
    if (rt.FindService<RelayInstalled>()) return;
    rt.Service<RelayInstalled>();
    rt.AddSystem(Engine::FramePhase::Update, 0, [] { Flush(); });
}

void FrameworkLogRelay::Log(std::string line) { Write(false, std::move(line)); }

void FrameworkLogRelay::LogError(std::string line) {
    // Must precede Write, which moves the text away.
    Engine::Log::Error(line);
    Write(true, std::move(line));
}

void FrameworkLogRelay::Flush() {
    std::vector<std::pair<bool, std::string>> lines;
    {
        auto& q = Queue();
        std::lock_guard lock(q.mutex);
        // Swapping keeps the lock short: other threads can queue lines while these are written.
        lines.swap(q.lines);
    }
    for (auto& [isError, text] : lines) {
        if (isError) QV::QVDebug::LogError(text);
        else QV::QVDebug::Log(text);
    }
}

}  // namespace Tarn
