#pragma once
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/ui/RectTransform.h"

namespace Tarn {

// UI elements over world objects: placed in the late update once the cameras have moved and
// before the UI lays itself out, so they never trail their object by a frame.
class ScreenFollow {
public:
    // Within the late-update phase: after the camera rig (-100), before the UI layout (1000).
    static constexpr int Order = 500;

    // One value per frame at that point of the current runtime's frame.
    static Engine::Observable<Engine::Unit> AfterCamerasMoved();

    // Every frame, places `element` at the screen point where `mainCamera` sees `target`,
    // converted into the element's parent rectangle through `uiCamera` (null for an overlay
    // canvas). While the target is behind the camera, or anything is gone, the element stays.
    static Engine::Disposable Follow(Engine::RectTransform* element, Engine::Camera* mainCamera,
                                     Engine::Camera* uiCamera, Engine::Transform* target);

    // Labels keep clear of `target` as `camera` sees it, from its origin up `height` world units
    // (the hero), until the result is disposed.
    static Engine::Disposable Avoid(Engine::Camera* camera, Engine::Transform* target, float height);

    // One placement now (what Follow does every frame); false when the element was left alone.
    // Slides an element placed at `screenPoint` back inside the screen and out from under the HUD,
    // the avoided objects and the labels placed before it in the frame; hides what is drawn under
    // it (its children) while it finds no room.
    static void KeepOnScreen(Engine::RectTransform* element, const Engine::Camera* uiCamera, Engine::Vector2 screenPoint);

    static bool Place(Engine::RectTransform* element, const Engine::Camera* mainCamera, const Engine::Camera* uiCamera,
                      const Engine::Transform* target);
};

}  // namespace Tarn
