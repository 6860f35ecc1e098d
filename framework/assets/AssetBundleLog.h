#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QV::AssetBundle {

namespace detail {
// A line for the framework's shared log.
void GlobalLog(const std::string& text);
}

// The asset loader's own log collector: progress and failures of manifest and bundle loads.
// Like every framework log it keeps lines only while the framework's debug mode is on.
class AssetBundleLog {
public:
    static constexpr const char* LogName = "QV.AssetBundle.AssetBundleLog";

    // The collector's output text; empty while no collector exists.
    static std::string Output();
    // Lines of the collector, oldest first (empty while none exists).
    static std::vector<std::string> Lines();

    static void Add(const std::string& log);
    // `format` with {0}, {1}, ... replaced by the texts of `logs`.
    static void Format(std::string_view format, const std::vector<std::string>& logs);
    static void AddLine();
    static void LogKey(const std::string& key, const std::string& log);
    // Drops the collector; the next use makes a new one.
    static void Clear();

    static void Succeeded(const std::string& assetBundleName, const std::optional<std::string>& assetName = std::nullopt,
                          bool isAlreadyLoaded = false);
    static void Error(const std::string& error, const std::string& assetBundleName,
                      const std::optional<std::string>& assetName = std::nullopt);
    static void Error(const std::string& log);

    // C#-style positional formatting: "{0}: {1}".
    static std::string FormatText(std::string_view format, const std::vector<std::string>& args);
};

}  // namespace QV::AssetBundle
