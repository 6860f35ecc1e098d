#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "framework/devtools/DebugOption.h"

namespace QV {

// The in-game debug console of debug builds: a small trigger button in the top-left corner that
// opens an options panel (drawn with the immediate-mode GUI) listing the entries of the
// registered option containers by category, plus a page of system information. Its objects live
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
