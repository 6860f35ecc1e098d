/*
 * Gathers engine log lines and framework log lines into one bounded queue for the console. The
 * constructor registers a callback with each source, and both end in Add. The callbacks capture
 * this object, so the destructor removes them. A mutex guards the queue in Add, Lines and Clear,
 * and readers get copies.
 */
#include "tarn/framework/devtools/DebugConsoleLog.h"

#include <string_view>

#include "tarn/framework/core/QVDebug.h"

namespace QV {

namespace {

// The framework marks its warnings and errors with colour tags around the whole line.
DebugConsoleLog::Line FrameworkLine(const std::string& logName, const std::string& line) {
    // A line "<color=red>Oops</color>" becomes the text "Oops" at Error level. A line that starts
    // with neither tag keeps its text and counts as Info.
    constexpr std::string_view red = "<color=red>", yellow = "<color=yellow>", end = "</color>";
    DebugConsoleLog::Line out{Engine::LogLevel::Info, logName, line};
    std::string_view text = line;
    if (text.starts_with(red)) {
        out.level = Engine::LogLevel::Error;
        text.remove_prefix(red.size());
    } else if (text.starts_with(yellow)) {
        out.level = Engine::LogLevel::Warning;
        text.remove_prefix(yellow.size());
    } else {
        return out;
    }
    if (text.ends_with(end)) text.remove_suffix(end.size());
    out.text = std::string(text);
    return out;
}

}  // namespace

DebugConsoleLog::DebugConsoleLog() {
    engineSink_ = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view message) {
        Add({level, EngineSource, std::string(message)});
    });
    frameworkObserver_ = QVDebug::AddLineObserver(
        [this](const std::string& logName, const std::string& line) { Add(FrameworkLine(logName, line)); });
}

DebugConsoleLog::~DebugConsoleLog() {
    Engine::Log::RemoveSink(engineSink_);
    QVDebug::RemoveLineObserver(frameworkObserver_);
}

void DebugConsoleLog::Add(Line line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    // Each call adds one line, so dropping one is enough: the 2001st pushes out the oldest.
    if (lines_.size() > Capacity) lines_.pop_front();
}

std::vector<DebugConsoleLog::Line> DebugConsoleLog::Lines(Engine::LogLevel atLeast) const {
    std::lock_guard lock(mutex_);
    std::vector<Line> out;
    for (const Line& l : lines_)
        if (l.level >= atLeast) out.push_back(l);
    return out;
}

void DebugConsoleLog::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace QV
