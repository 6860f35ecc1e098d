/*
 * Passes the game's camera and this scene's UI camera to the main UI, or logs an error without
 * one.
 */
#include "tarn/game/ui/MainGameUiScene.h"

#include "tarn/engine/core/Log.h"

namespace Tarn {

void MainGameUiScene::Initialize(Engine::Camera* mainCamera) {
    MainUI* ui = main.Get();
    if (!ui) {
        Engine::Log::Error("MainGameUiScene: main (the MainUI) is not set; the game runs without its UI");
        return;
    }
    ui->Initialize(mainCamera, uiCamera.Get());
}

}  // namespace Tarn
