#pragma once
#include <algorithm>
#include <vector>

#include "tarn/engine/core/Object.h"
#include "tarn/game/stage/GroundBody.h"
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
    // With a `body` (the solid body of what the element describes) the element keeps off that
    // body where the screen leaves it room.
    static Engine::Disposable Follow(Engine::RectTransform* element, Engine::Camera* mainCamera,
                                     Engine::Camera* uiCamera, Engine::Transform* target,
                                     const GroundBody* body = nullptr);

    // The screen rectangles of the labels placed so far in this frame's step (none outside it):
    // what is subscribed after the labels sees all of them.
    static const std::vector<Engine::Rect>& PlacedLabels();

    // Labels keep clear of `target` as `camera` sees it, from its origin up `height` world units
    // (the hero), until the result is disposed.
    static Engine::Disposable Avoid(Engine::Camera* camera, Engine::Transform* target, float height);

    // One placement now (what Follow does every frame); false when the element was left alone.
    // Slides an element placed at `screenPoint` back inside the screen (clear of its edges by a
    // margin) and out from under the HUD, the avoided objects, the labels placed before it in the
    // frame and `avoid` (what it describes, on screen); hides what is drawn under it (its children)
    // while it finds no room.
    // Elements keep this many pixels from the screen's edges on a 720 pixels wide portrait
    // screen, in proportion on others.
    static constexpr float EdgeMargin = 8.f;
    static float EdgeMarginFor(float width, float height) { return EdgeMargin * std::min(width, height) / 720.f; }

    static void KeepOnScreen(Engine::RectTransform* element, const Engine::Camera* uiCamera, Engine::Vector2 screenPoint,
                             const Engine::Rect* avoid = nullptr);

    static bool Place(Engine::RectTransform* element, const Engine::Camera* mainCamera, const Engine::Camera* uiCamera,
                      const Engine::Transform* target, const GroundBody* body = nullptr);
    // The solid body of the installation that `anchor` belongs to, switched on or not (null when
    // it has none).
    static const GroundBody* BodyOf(const Engine::Transform* anchor);
    // The screen rectangle `camera` sees `body` cover; empty when any of it is behind the camera.
    static Engine::Rect ScreenRectOfBody(const Engine::Camera& camera, const GroundBody& body);

private:
    // KeepOnScreen with the element's drawn rectangle `known` already (null: measured here) and,
    // with `pending`, the element not yet moved to that local position, where it goes unless it
    // is moved elsewhere.
    static void Fit(Engine::RectTransform* element, const Engine::Camera* uiCamera, Engine::Vector2 screenPoint,
                    const Engine::Rect* avoid, const Engine::Rect* known, const Engine::Vector3* pending);
};

}  // namespace Tarn
