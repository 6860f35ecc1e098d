#include "tarn/game/services/BannerAreaCanvas.h"

#include <cmath>
#include <string_view>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/ui/CanvasScaler.h"
#include "tarn/engine/ui/RectTransform.h"

namespace Tarn {

namespace {
bool DrawsUnderTheSafeArea() {
    return std::string_view(Engine::Application::platform()) == "iOS" || Engine::Application::isEditor();
}
}  // namespace

int BannerAreaCanvas::BannerHeight() const {
    int height = normalHeight;
    if (DrawsUnderTheSafeArea()) height += static_cast<int>(Engine::Screen::safeArea().y);
    return height;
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
