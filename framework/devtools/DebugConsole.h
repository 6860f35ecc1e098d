#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Time.h"
#include "tarn/framework/devtools/DebugConsoleLog.h"
#include "tarn/framework/devtools/DebugOption.h"

namespace QV {

// The in-game debug console of debug builds: a small trigger button on the left edge that opens a
// panel (drawn with the immediate-mode GUI) of three pages: the entries of the registered option
// containers by category, the log (engine and framework lines since Init, newest last, filtered
// by level) and system information. Its objects live
// under one persistent root; the panel's object is made the first time the panel opens.
class DebugConsole {
public:
    static constexpr const char* RootObjectName = "QV.DebugConsole";
    static constexpr const char* TriggerCanvasName = "Trigger Canvas";
    static constexpr const char* TriggerContainerName = "Trigger Container";
    static constexpr const char* PanelObjectName = "Options Panel";

    // Makes the console in the current runtime (once; later calls do nothing).
    static void Init();
    static bool IsInitialized();

    // Lists the container's entries after those of the containers added before it.
    static void AddOptionContainer(std::shared_ptr<IDebugOptionContainer> container);
    // The entries as listed, containers in the order added.
    static std::vector<DebugOption> Entries();

    enum class Page { Options, Log, System };
    // Opens that page the next time the panel draws.
    static void ShowPage(Page page);
    // The log page's lines at `atLeast` or above, oldest first (empty before Init).
    static std::vector<DebugConsoleLog::Line> LogLines(Engine::LogLevel atLeast);
    // The lowest level the log page lists (Info at first).
    static void SetLogFilter(Engine::LogLevel atLeast);

    static void ShowPanel();
    static void HidePanel();
    static bool IsPanelShown();

    enum class Part { Control, Decrease, Increase };
    // Where an entry's control (a number's slider, or its step buttons) was drawn in the last GUI
    // frame, in screen pixels from the bottom-left corner; empty when it was not drawn. For bots
    // and tests that press it.
    static std::optional<Engine::Rect> EntryRect(const std::string& name, Part part = Part::Control);
};

}  // namespace QV
