#pragma once
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace QV::Network {

class CommandBase;

// One named log per command sent, for the developer tools. Lines are kept only while debug mode
// is on, and every operation without a current log does nothing. Credentials never belong here:
// callers mask them before writing.
class NetworkLog {
public:
    // A new log titled with the command's API name becomes the current one.
    static void Start(const CommandBase& command);
    static void Start(std::string_view apiName);
    static void Add(std::string_view log);
    template <class... A>
    static void Format(fmt::format_string<A...> format, A&&... logs) {
        if (!IsRecording()) return;
        Add(fmt::format(format, std::forward<A>(logs)...));
    }
    static void AddLine();
    static void Error(std::string_view log);

    // The names of all logs in list order (a command sent twice appears twice).
    static std::vector<std::string> LogIndexes();
    // The lines of the first log with that name joined with "\n", or "".
    static std::string GetLog(std::string_view logName);
    // Every log's full output, each followed by a line break.
    static std::string Output();
    static void Clear();
    // Logs are never written to files.
    static void WriteLogsToFile(const std::string& path, bool isAdditive = false);

    // Whether a line added now would be kept.
    static bool IsRecording();

    // The framework's debug mode, and its shared log (error lines), which the pipelines also use.
    static bool IsDebugMode();
    static void BasicLogError(std::string_view text);
};

}  // namespace QV::Network
