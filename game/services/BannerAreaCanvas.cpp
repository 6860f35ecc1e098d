/*
 * Fits the banner strip and the canvas scaler to the current screen. Fit runs once from Awake, and
 * LateUpdate runs it again when the screen's size or safe area differs from the values Fit last
 * stored. The strip's height and the scaler's match both come from MatchFor, so the height is
 * converted at the scale the scaler is told to use. The strip's backing is checked separately each
 * frame against the ad manager.
 */
#include "tarn/game/services/BannerAreaCanvas.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/ui/CanvasScaler.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/game/services/AdNetworkManager.h"

namespace Tarn {

float BannerAreaCanvas::BannerPixels(int width, int height, float bottomInset) const {
    const float shortSide = static_cast<float>(std::min(width, height));
    // On a 1080 x 2400 screen with a 60 pixel inset the defaults give 50 * 1080 / 360 + 60 = 210
    // pixels. The lower bound of 1 keeps a zero dpPerShortSide from dividing by zero.
    return bannerDp * shortSide / std::max(dpPerShortSide, 1.f) + std::max(bottomInset, 0.f);
}

int BannerAreaCanvas::BannerHeight() const {
    const int w = Engine::Screen::width(), h = Engine::Screen::height();
    if (w <= 0 || h <= 0 || ScreenWidth <= 0 || ScreenHeight <= 0) return normalHeight;
    // Pixels per reference unit under the scaler's match of width or height.
    const float scale = MatchFor(w, h, ScreenWidth, ScreenHeight) > 0.5f ? static_cast<float>(h) / ScreenHeight
                                                                         : static_cast<float>(w) / ScreenWidth;
    // Rounded up so the strip is not shorter than the banner: 210 pixels on a 1080 x 2400 screen,
    // at scale 1080 / 750 = 1.44, are 145.8 units and give 146.
    return static_cast<int>(std::ceil(BannerPixels(w, h, Engine::Screen::safeArea().y) / scale));
}

float BannerAreaCanvas::MatchFor(int screenWidth, int screenHeight, int referenceWidth, int referenceHeight) {
    if (screenWidth <= 0 || referenceWidth <= 0) return 0.f;
    float screenRatio = static_cast<float>(screenHeight) / static_cast<float>(screenWidth);
    float referenceRatio = static_cast<float>(referenceHeight) / static_cast<float>(referenceWidth);
    // A screen wider than the reference fits its height.
    return screenRatio < referenceRatio ? 1.f : 0.f;
}

void BannerAreaCanvas::Awake() {
    if (!bannerAreaImageTr.Get()) Engine::Log::Warning("BannerAreaCanvas: no banner strip is set");
    Fit();
}

void BannerAreaCanvas::LateUpdate() {
    if (Engine::Screen::width() != fittedWidth || Engine::Screen::height() != fittedHeight ||
        Engine::Screen::safeArea() != fittedSafeArea)
        Fit();
    ShowBacking();
}

void BannerAreaCanvas::ShowBacking() {
    auto* strip = bannerAreaImageTr.Get();
    auto* backing = strip ? strip->GetComponent<Engine::UI::Image>() : nullptr;
    if (!backing) return;
    const bool shown = AdNetworkManager::HasInstance() && AdNetworkManager::Instance()->IsBannerShown();
    if (backing->enabled() != shown) backing->SetEnabled(shown);
}

void BannerAreaCanvas::Fit() {
    fittedWidth = Engine::Screen::width();
    fittedHeight = Engine::Screen::height();
    fittedSafeArea = Engine::Screen::safeArea();
    if (auto* strip = bannerAreaImageTr.Get()) {
        strip->SetSizeDelta({strip->sizeDelta().x, static_cast<float>(BannerHeight())});
    }
    if (auto* scaler = GetComponent<Engine::UI::CanvasScaler>()) {
        scaler->SetMatchWidthOrHeight(MatchFor(fittedWidth, fittedHeight, ScreenWidth, ScreenHeight));
    }
}

}  // namespace Tarn
