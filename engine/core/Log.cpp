/*
 * Sends each message to the console if its level reaches the threshold, then to every attached
 * sink whatever the threshold. Threshold, sinks and id counter sit in one shared state behind a
 * mutex. Browser builds hand the line to a JavaScript function, others print to stderr.
 */
#include "tarn/engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdio>
#include <map>
#include <mutex>

#ifdef __EMSCRIPTEN__
// The browser's console filters and colours by method: stderr alone would make every line a warning.
EM_JS(void, tarn_web_console, (int level, const char* text, int size), {
    var line = UTF8ToString(text, size);
    if (level >= 3) console.error(line);
    else if (level == 2) console.warn(line);
    else if (level == 1) console.info(line);
    else console.debug(line);
});
#endif

namespace Engine {

namespace {
struct LogState {
    std::mutex mutex;
    LogLevel console = LogLevel::Info;
    std::map<int, Log::Sink> sinks;
    int nextId = 0;
};
LogState& State() {
    // Built on the first call, so logging works even from constructors of other static objects.
    static LogState s;
    return s;
}
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        default: return "none";
    }
}

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    std::map<int, Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        // The second test stops a message of level None, which would otherwise pass a threshold of
        // None.
        if (level >= s.console && s.console != LogLevel::None) {
#ifdef __EMSCRIPTEN__
            std::string line = fmt::format("[{}] {}", LevelName(level), message);
            tarn_web_console(static_cast<int>(level), line.data(), static_cast<int>(line.size()));
#else
            // The view need not end in a null byte, so the length is passed along.
            std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
#endif
        }
        // Sinks run from a copy after the lock is released: a sink may log or remove itself
        // without deadlocking on the mutex.
        sinks = s.sinks;
    }
    for (auto& [id, sink] : sinks) sink(level, message);
}

void Log::SetConsoleLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().console = level;
}
LogLevel Log::ConsoleLevel() {
    std::lock_guard lock(State().mutex);
    return State().console;
}
int Log::AddSink(Sink sink) {
    std::lock_guard lock(State().mutex);
    // Ids start at 1 and are not reused after removal.
    int id = ++State().nextId;
    State().sinks[id] = std::move(sink);
    return id;
}
void Log::RemoveSink(int id) {
    std::lock_guard lock(State().mutex);
    State().sinks.erase(id);
}
bool Log::ParseLevel(std::string_view t, LogLevel& out) {
    if (t == "debug") out = LogLevel::Debug;
    else if (t == "info") out = LogLevel::Info;
    else if (t == "warning") out = LogLevel::Warning;
    else if (t == "error") out = LogLevel::Error;
    else if (t == "none") out = LogLevel::None;
    else return false;
    // Reached only for a known name; otherwise `out` keeps its old value.
    return true;
}

}  // namespace Engine
