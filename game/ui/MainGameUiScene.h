#pragma once
#include "tarn/engine/core/Object.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/framework/core/SingletonComponent.h"
#include "tarn/game/ui/MainUI.h"
#include "tarn/game/ui/ResultUI.h"

namespace Tarn {

// The main game UI scene's entry point, loaded on top of the main game scene.
class MainGameUiScene : public QV::SingletonComponent<MainGameUiScene> {
public:
    // Hands the game's camera and this scene's UI camera to the main UI.
    void Initialize(Engine::Camera* mainCamera);

    MainUI* Main() const { return main.Get(); }
    // The cleared-stage screen (null when the scene has none).
    ResultUI* Result() const { return result.Get(); }
    Engine::Camera* UiCamera() const { return uiCamera.Get(); }

    template <class V>
    void VisitFields(V& v) {
        v("uiCamera", uiCamera);
        v("main", main);
        v("result", result);
    }

private:
    Engine::Ref<Engine::Camera> uiCamera;
    Engine::Ref<MainUI> main;
    Engine::Ref<ResultUI> result;
};

}  // namespace Tarn
