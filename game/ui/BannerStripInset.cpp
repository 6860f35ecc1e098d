/*
 * Measures the strip and the parent rectangle in screen pixels, turns their overlap into the
 * parent's own units and writes it as the rectangle's bottom offset.
 */
#include "tarn/game/ui/BannerStripInset.h"

#include <algorithm>
#include <cmath>

#include "tarn/engine/core/GameObject.h"
#include "tarn/game/ui/HudArea.h"

namespace Tarn {

void BannerStripInset::Apply() {
    auto* rect = GetComponent<Engine::RectTransform>();
    auto* parent = rect ? rect->parentRect() : nullptr;
    if (!rect || !parent) return;
    float strip = 0;
    if (auto* s = bannerStrip.Get(); s && s->gameObject()->activeInHierarchy()) {
        Engine::Rect r = HudArea::ScreenRectOf(s);
        strip = r.yMax();
    }
    const Engine::Rect onScreen = HudArea::ScreenRectOf(parent);
    const float bottom = onScreen.yMin();
    // Screen pixels per unit of the parent rectangle.
    const float scale = parent->rect().height > 0 ? onScreen.height / parent->rect().height : 0.f;
    // With the strip's top at 150 pixels, the parent's bottom at 30 and a scale of 2, the raise is
    // 60 units.
    const float raise = scale > 0 ? std::max(0.f, strip - bottom) / scale : 0.f;
    Engine::Vector2 offsetMin = rect->offsetMin();
    if (std::abs(offsetMin.y - raise) > 0.01f) rect->SetOffsetMin({offsetMin.x, raise});
}

}  // namespace Tarn
