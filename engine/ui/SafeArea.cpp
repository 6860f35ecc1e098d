/*
 * Converts the screen's safe area from pixels into anchor fractions and applies them to a panel.
 * Refresh does the work and remembers its inputs, so repeated calls with nothing changed return
 * early.
 */
#include "tarn/engine/ui/SafeArea.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/RectTransform.h"

namespace Engine::UI {

RectTransform* SafeArea::panel() const {
    if (RectTransform* p = panel_.Get()) return p;
    return GetComponent<RectTransform>();
}

void SafeArea::SetPanel(RectTransform* p) {
    panel_ = p;
    // Forces the next Refresh past its early return, even when the same panel is set again.
    lastPanel_ = nullptr;
    Canvas::MarkLayoutDirty(transform());
}

void SafeArea::OnEnable() { Canvas::MarkLayoutDirty(transform()); }

void SafeArea::Refresh() {
    RectTransform* p = panel();
    if (!p) return;
    int w = Screen::width(), h = Screen::height();
    Rect safe = Screen::safeArea();
    if (p == lastPanel_ && w == lastWidth_ && h == lastHeight_ && safe == lastSafe_) return;
    lastPanel_ = p;
    lastWidth_ = w;
    lastHeight_ = h;
    lastSafe_ = safe;
    if (w <= 0 || h <= 0) return;
    // A safe area reported partly off screen is cut to the screen.
    Vector2 min = glm::clamp(Vector2(safe.x / w, safe.y / h), Vector2(0), Vector2(1));
    // Using `min` as the lower bound keeps the anchors from crossing. On a 1000 pixel wide screen,
    // a safe area at x 50 with width 900 gives 0.05 and 0.95.
    Vector2 max = glm::clamp(Vector2((safe.x + safe.width) / w, (safe.y + safe.height) / h), min, Vector2(1));
    p->SetLayoutValues(min, max, p->pivot(), {0, 0});
    p->SetAnchoredPosition({0, 0});
}

}  // namespace Engine::UI
