/*
 * Collects the loader's messages in one QVDebug object that belongs to the current runtime.
 * Writers go through Debug(), which makes the collector when it is missing, while readers look at
 * the state directly and so never create one. Success and error reports are first put together as
 * text and then take the same path as plain lines.
 */
#include "tarn/framework/assets/AssetBundleLog.h"

#include <memory>

#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/QVDebug.h"
#include "tarn/framework/core/TextFormat.h"

namespace QV::AssetBundle {

namespace {

struct State {
    std::unique_ptr<QVDebug> debug;
};
State& S() { return Engine::CurrentService<State>(); }

QVDebug& Debug() {
    auto& s = S();
    // Made by the first write, and again by the first write after Clear().
    if (!s.debug) s.debug = std::make_unique<QVDebug>(AssetBundleLog::LogName, true);
    return *s.debug;
}

}  // namespace

namespace detail {
void GlobalLog(const std::string& text) { QVDebug::Log(text); }
}  // namespace detail

std::string AssetBundleLog::FormatText(std::string_view format, const std::vector<std::string>& args) {
    return QV::FormatText(format, args);
}

std::string AssetBundleLog::Output() { return S().debug ? S().debug->Output() : std::string(); }

std::vector<std::string> AssetBundleLog::Lines() {
    if (!S().debug) return {};
    auto logs = S().debug->Logs();
    // Copies the lines out, so the result stays usable after Clear() destroys the collector.
    return {logs.begin(), logs.end()};
}

void AssetBundleLog::Add(const std::string& log) { Debug().AddLog(log); }

void AssetBundleLog::Format(std::string_view format, const std::vector<std::string>& logs) {
    Debug().AddLog(FormatText(format, logs));
}

void AssetBundleLog::AddLine() { Debug().AddLine(); }

void AssetBundleLog::LogKey(const std::string& key, const std::string& log) { Debug().AddKey(key, log); }

void AssetBundleLog::Clear() { S().debug.reset(); }

void AssetBundleLog::Succeeded(const std::string& assetBundleName, const std::optional<std::string>& assetName,
                               bool isAlreadyLoaded) {
    if (assetName) {
        // For bundle "ui" and asset "icon" this logs "Load Succeeded: ui - icon"; without an asset
        // name the part after the bundle is left out.
        Format(isAlreadyLoaded ? "Load Cached: {0} - {1}" : "Load Succeeded: {0} - {1}", {assetBundleName, *assetName});
    } else {
        Format(isAlreadyLoaded ? "Load cached: {0}" : "Load Succeeded: {0}", {assetBundleName});
    }
}

void AssetBundleLog::Error(const std::string& error, const std::string& assetBundleName,
                           const std::optional<std::string>& assetName) {
    // Both branches end in the one-argument overload, which adds the colour: error "Timeout" for
    // bundle "ui" becomes "<color=red>Timeout: ui</color>".
    if (assetName) Error(FormatText("{0}: {1} - {2}", {error, assetBundleName, *assetName}));
    else Error(FormatText("{0}: {1}", {error, assetBundleName}));
}

void AssetBundleLog::Error(const std::string& log) { Add(FormatText("<color=red>{0}</color>", {log})); }

}  // namespace QV::AssetBundle
