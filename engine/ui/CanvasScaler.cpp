/*
 * Works out a scale factor from the screen size or its dots per inch and passes it to a root
 * canvas that is not in world space.
 */
#include "tarn/engine/ui/CanvasScaler.h"

#include <cmath>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/Canvas.h"

namespace Engine::UI {

float CanvasScaler::ComputeScaleFactor(Vector2 screen, float dpi) const {
    switch (uiScaleMode_) {
        case ScaleMode::ConstantPixelSize:
            return scaleFactor_;
        case ScaleMode::ConstantPhysicalSize: {
            // A dpi of zero or less counts as not known. With the default of 96, a screen of 192
            // dpi gives factor 2.
            float d = dpi > 0 ? dpi : fallbackScreenDPI_;
            return defaultSpriteDPI_ > 0 ? d / defaultSpriteDPI_ : 1.f;
        }
        case ScaleMode::ScaleWithScreenSize:
            break;
    }
    Vector2 ref = referenceResolution_;
    // A screen or reference of no size has no meaningful ratio; keep the layout at its design size.
    if (screen.x <= 0 || screen.y <= 0 || ref.x <= 0 || ref.y <= 0) return 1.f;
    switch (screenMatchMode_) {
        case ScreenMatchMode::Expand:
            // The smaller ratio keeps the whole reference area on screen: 1600 x 600 against 800 x
            // 600 gives 1 here, and 2 with Shrink.
            return std::min(screen.x / ref.x, screen.y / ref.y);
        case ScreenMatchMode::Shrink:
            return std::max(screen.x / ref.x, screen.y / ref.y);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // Blending on a log scale treats doubling and halving alike.
    float logWidth = std::log2(screen.x / ref.x);
    float logHeight = std::log2(screen.y / ref.y);
    float m = Mathf::Clamp01(matchWidthOrHeight_);
    // For ratios 2 and 0.5 the logs are 1 and -1, so m = 0.5 gives exactly 1, where a plain
    // average would give 1.25.
    return std::exp2(logWidth + (logHeight - logWidth) * m);
}

void CanvasScaler::Handle(int w, int h, float dpi) {
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->isRootCanvas()) return;
    if (canvas->renderMode() == RenderMode::WorldSpace) return;
    canvas->SetScaleFactor(ComputeScaleFactor(Vector2(w, h), dpi));
    canvas->SetReferencePixelsPerUnit(referencePixelsPerUnit_);
}

}  // namespace Engine::UI
