#pragma once
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/game/stage/CameraFraming.h"

namespace Tarn {

// Marks a UI rectangle as part of the HUD (the item row, the stage progress, the buttons, the
// banner strip): the camera keeps the world out from under it and floating labels are not drawn
// where it covers them.
class HudArea : public Engine::Component {
public:
    // Screen rectangles (pixels from the bottom-left) of every active HUD area.
    static const std::vector<Engine::Rect>& ScreenRects();
    // Whether any active HUD area overlaps `rect`.
    static bool Covers(const Engine::Rect& rect);
    // Whether any of `areas` (as ScreenRects gave them) overlaps `rect`.
    static bool Covers(const std::vector<Engine::Rect>& areas, const Engine::Rect& rect);
    // The pixels along each edge of a `width` × `height` screen taken by the HUD: an area whose
    // middle is in the upper half counts from the top edge, the others from the bottom edge.
    static ScreenInsets Insets(float width, float height);

    // A rectangle's screen rectangle through its canvas's camera.
    static Engine::Rect ScreenRectOf(const Engine::RectTransform* rect);
    // The screen rectangle that everything drawn under `root` covers (hidden parts included).
    static Engine::Rect DrawnScreenRect(const Engine::RectTransform* root);
    // What DrawnScreenRect would give once `root` were moved to `localPosition`, when what was
    // measured of it last still holds and only its place would change; false when it has to be
    // moved and measured.
    static bool KeptDrawnScreenRect(const Engine::RectTransform* root, const Engine::Vector3& localPosition,
                                    Engine::Rect& out);

    template <class V>
    void VisitFields(V&) {}

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Tarn
