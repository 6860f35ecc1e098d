#pragma once
#include "tarn/framework/devtools/DebugMenuBase.h"

namespace Tarn {

// The game's debug menu: item, player and debug tuning values, each group with a button that
// restarts from the boot scene so the new values take effect. Changes act on the loaded
// configuration assets only; nothing is saved.
class DebugMenu final : public QV::DebugMenuBase {
public:
    // The template the debug console opens.
    static constexpr const char* TemplateName = "DebugMenu";

    void Init() override;

    // The largest stage id of the stage table (1 without a table).
    static int MaxStageId();
    // Loads the boot scene through the scene loader.
    static void Restart();
};

}  // namespace Tarn
