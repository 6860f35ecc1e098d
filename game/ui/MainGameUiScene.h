#pragma once
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "framework/core/SingletonComponent.h"
#include "game/ui/MainUI.h"

namespace Tarn {

// The main game UI scene's entry point, loaded on top of the main game scene.
class MainGameUiScene : public QV::SingletonComponent<MainGameUiScene> {
public:
    // Hands the game's camera and this scene's UI camera to the main UI.
    void Initialize(Engine::Camera* mainCamera);

    MainUI* Main() const { return main.Get(); }
    Engine::Camera* UiCamera() const { return uiCamera.Get(); }

    template <class V>
    void VisitFields(V& v) {
        v("uiCamera", uiCamera);
        v("main", main);
    }

private:
    Engine::Ref<Engine::Camera> uiCamera;
    Engine::Ref<MainUI> main;
};

}  // namespace Tarn
