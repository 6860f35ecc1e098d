#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tarn/framework/devtools/DebugOption.h"

namespace Tarn {

// The game's entries in the debug console: the time scale and four actions, all under
// "General".
class DebugConsoleOptions final : public QV::IDebugOptionContainer {
public:
    static constexpr const char* GeneralCategory = "General";
    static constexpr const char* DebugCategory = "Debug";

    // The one container of the run (made on first use).
    static const std::shared_ptr<DebugConsoleOptions>& Current();

    // The engine's global time scale; offered from 0 to 4 in steps of 0.5.
    float TimeScale() const;
    void SetTimeScale(float value);

    // Deletes the user save data (a fresh default record is written), returns to the boot scene
    // and hides the console panel.
    void DeleteSaveData();
    // Opens the debug menu and hides the console panel.
    void OpenDebugMenu();
    // Returns to the boot scene.
    void ReturnTitle();
    // No more interstitials for the rest of the run, and the banner hidden.
    void HideAd();

    std::vector<QV::DebugOption> Options() override;
};

}  // namespace Tarn
