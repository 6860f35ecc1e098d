#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/ui/RectTransform.h"

namespace Tarn {

// Reserves the screen strip under the game UI where the banner sits: sizes the strip when the
// component is created and picks how the canvas scaler fits the reference resolution. A phone
// that turns (or a window that is resized) gives a screen of another shape, so both are worked
// out again whenever the screen's size or safe area changes; otherwise a strip fitted to a
// portrait width would cover half of a landscape screen.
class BannerAreaCanvas : public Engine::Component {
public:
    int ScreenWidth = 750;    // reference resolution
    int ScreenHeight = 1334;
    Engine::Ref<Engine::RectTransform> bannerAreaImageTr;
    int normalHeight = 160;   // reference units

    template <class V>
    void VisitFields(V& v) {
        v("ScreenWidth", ScreenWidth);
        v("ScreenHeight", ScreenHeight);
        v("bannerAreaImageTr", bannerAreaImageTr);
        v("normalHeight", normalHeight);
    }

    // The strip's height: normalHeight, plus the safe area's bottom inset where the platform
    // draws under it (iOS, and the desktop editor).
    int BannerHeight() const;
    // Whether the scaler matches the height (1) or the width (0) for a screen of this size.
    static float MatchFor(int screenWidth, int screenHeight, int referenceWidth, int referenceHeight);

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void Fit();

    int fittedWidth = 0, fittedHeight = 0;
    Engine::Rect fittedSafeArea;
};

}  // namespace Tarn
