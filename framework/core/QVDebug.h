#pragma once
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarn/framework/core/TextFormat.h"

namespace QV {

// The framework's in-memory log: a named list of lines plus keyed values. Only debug builds
// (BasicConfig's isDebugMode) keep anything; otherwise every adding call does nothing. The shared
// log "BasicLog" takes the static calls. Nothing is written to files.
class QVDebug {
public:
    static constexpr const char* OutputLogPath = "Assets/Local";
    static constexpr const char* BasicLogName = "BasicLog";

    // With isShowGUI (and logging active) the log is listed in the on-screen viewer, which is
    // created when missing.
    explicit QVDebug(std::string logName, bool isShowGUI = false);
    ~QVDebug();
    QVDebug(const QVDebug&) = delete;
    QVDebug& operator=(const QVDebug&) = delete;

    // The shared log, made on first use (and shown in the viewer).
    static QVDebug& BasicLogObject();
    // Whether logs keep anything: the basic configuration's debug mode.
    static bool IsActiveLog();

    // ---- on the shared log ----
    template <class T> static void Log(const T& log) { BasicLogObject().AddLog(log); }
    template <class T> static void LogWarning(const T& log) { BasicLogObject().AddLogWarning(log); }
    template <class T> static void LogError(const T& log) { BasicLogObject().AddLogError(log); }
    template <class... A> static void LogFormat(std::string_view format, const A&... logs) {
        BasicLogObject().AddLogFormat(format, logs...);
    }
    template <class... A> static void LogWarningFormat(std::string_view format, const A&... logs) {
        BasicLogObject().AddLogWarningFormat(format, logs...);
    }
    template <class... A> static void LogErrorFormat(std::string_view format, const A&... logs) {
        BasicLogObject().AddLogErrorFormat(format, logs...);
    }
    template <class T> static void LogKey(std::string_view key, const T& log) { BasicLogObject().AddKey(key, log); }
    // Kept for callers of a file export that does not exist; does nothing.
    static void WriteLogsToFile(std::string_view path, bool isAdditive = false) {}

    // ---- on this log ----
    template <class T> void AddLog(const T& log) { if (IsActiveLog()) Append(ToText(log)); }
    template <class T> void AddLogWarning(const T& log) { if (IsActiveLog()) Append(Warning(ToText(log))); }
    template <class T> void AddLogError(const T& log) { if (IsActiveLog()) Append(Error(ToText(log))); }
    template <class... A> void AddLogFormat(std::string_view format, const A&... logs) {
        if (IsActiveLog()) Append(Format(format, logs...));
    }
    template <class... A> void AddLogWarningFormat(std::string_view format, const A&... logs) {
        if (IsActiveLog()) Append(Warning(Format(format, logs...)));
    }
    template <class... A> void AddLogErrorFormat(std::string_view format, const A&... logs) {
        if (IsActiveLog()) Append(Error(Format(format, logs...)));
    }
    // Sets the key's value (replacing an earlier one; the key keeps its first position).
    template <class T> void AddKey(std::string_view key, const T& log) {
        if (IsActiveLog()) SetKey(key, ToText(log));
    }
    // A separator line of 57 "-".
    void AddLine();

    // Told of every line any log keeps (log name, line), on the thread that added it; for viewers
    // that show the lines of all logs as they come. Returns an id for RemoveLineObserver.
    using LineObserver = std::function<void(const std::string& logName, const std::string& line)>;
    static int AddLineObserver(LineObserver observer);
    static void RemoveLineObserver(int id);
    // Empties lines and keyed values (also when logging is off).
    void Clear();

    const std::string& LogName() const { return logName_; }
    std::deque<std::string> Logs() const;
    std::vector<std::pair<std::string, std::string>> Keys() const;
    // Every line joined with "\n".
    std::string LogString() const;
    // "LogName: <name>\n", then the keyed values and the lines, each part under a line of 57 "=".
    std::string Output() const;

    static std::string Warning(std::string_view text) { return "<color=yellow>" + std::string(text) + "</color>"; }
    static std::string Error(std::string_view text) { return "<color=red>" + std::string(text) + "</color>"; }

private:
    void Append(std::string line);
    void SetKey(std::string_view key, std::string value);

    std::string logName_;
    mutable std::mutex mutex_;
    std::deque<std::string> logs_;
    std::vector<std::pair<std::string, std::string>> keyLogs_;  // in insertion order
};

}  // namespace QV
