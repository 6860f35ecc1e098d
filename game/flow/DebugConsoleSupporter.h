#pragma once
#include <memory>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/ui/CanvasScaler.h"

namespace Tarn {

// Fits the debug console to the phone screen: every canvas of the console scales with the screen
// from a 432 x 768 reference, draws in the "Default" sorting layer and keeps its content inside
// the safe area; the trigger button gets a finger-sized 72 x 72. Canvases the console makes
// later are adapted when they appear.
class DebugConsoleSupporter : public std::enable_shared_from_this<DebugConsoleSupporter> {
public:
    static constexpr const char* CanvasLayerName = "Default";
    static inline const Engine::Vector2Int Resolution{432, 768};
    static inline const Engine::Vector2Int TriggerSize{72, 72};
    // Name of the container that takes a canvas's former children.
    static constexpr const char* SafeAreaContainerName = "SafeAre";

    // Makes a supporter for the console of the current runtime and runs DoSetup.
    static void Setup();

    // Finds the console's root and watches its children. A supporter held by a shared pointer is
    // kept alive by that watch; one held otherwise must outlive the console's root.
    void DoSetup();
    void SetupCanvas(Engine::UI::CanvasScaler* canvasScaler);
    void SetupTriggerSize();

    Engine::GameObject* Root() const { return root.Get(); }
    const std::vector<Engine::Ref<Engine::UI::CanvasScaler>>& CanvasScalerList() const { return canvasScalerList; }

private:
    Engine::Ref<Engine::GameObject> root;
    std::vector<Engine::Ref<Engine::UI::CanvasScaler>> canvasScalerList;
};

}  // namespace Tarn
