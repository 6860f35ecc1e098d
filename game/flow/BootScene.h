#pragma once
#include "tarn/game/flow/BaseScene.h"

namespace Tarn {

// The first scene: brings up the platform services and moves on to the main game.
class BootScene : public BaseScene {
public:
    void Initialize(Callback callBackOnLoaded) override;
    // How many times Initialize ran (start-up brings the services up once per boot visit).
    static int InitializeCount();
    static void ResetInitializeCount();
};

}  // namespace Tarn
