#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/ui/RectTransform.h"

namespace Tarn {

// Reserves the screen strip under the game UI where the banner sits: as tall as a standard phone
// banner (`bannerDp` density-independent pixels, a phone's shorter side counting as `dpPerShortSide`
// of them) plus the bottom of the screen that the safe area leaves out, and picks how the canvas
// scaler fits the reference resolution. A phone that turns (or a window that is resized) gives a
// screen of another shape, so both are worked out again whenever the screen's size or safe area
// changes; otherwise a strip fitted to a portrait width would cover half of a landscape screen.
// The strip's backing shows only under a banner on screen; until one loads the world shows there.
class BannerAreaCanvas : public Engine::Component {
public:
    int ScreenWidth = 750;    // reference resolution
    int ScreenHeight = 1334;
    Engine::Ref<Engine::RectTransform> bannerAreaImageTr;
    int normalHeight = 160;   // reference units, while the screen's size is not known
    float bannerDp = 50.f;
    float dpPerShortSide = 360.f;

    template <class V>
    void VisitFields(V& v) {
        v("ScreenWidth", ScreenWidth);
        v("ScreenHeight", ScreenHeight);
        v("bannerAreaImageTr", bannerAreaImageTr);
        v("normalHeight", normalHeight);
        v("bannerDp", bannerDp);
        v("dpPerShortSide", dpPerShortSide);
    }

    // The strip's height in reference units: the banner's height on this screen plus the safe
    // area's bottom inset.
    int BannerHeight() const;
    // The same in screen pixels for a `width` x `height` screen whose safe area leaves `bottomInset`
    // pixels out at the bottom.
    float BannerPixels(int width, int height, float bottomInset) const;
    // Whether the scaler matches the height (1) or the width (0) for a screen of this size.
    static float MatchFor(int screenWidth, int screenHeight, int referenceWidth, int referenceHeight);

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void Fit();

    void ShowBacking();

    int fittedWidth = 0, fittedHeight = 0;
    Engine::Rect fittedSafeArea;
};

}  // namespace Tarn
