#include "tarn/game/ui/HudArea.h"

#include <algorithm>
#include <array>
#include <limits>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/Graphic.h"
#include "tarn/engine/ui/RectTransformUtility.h"

namespace Tarn {

namespace {

std::vector<HudArea*>& Live() {
    static std::vector<HudArea*> areas;
    return areas;
}

struct Bounds {
    float x0 = std::numeric_limits<float>::infinity(), y0 = x0;
    float x1 = -std::numeric_limits<float>::infinity(), y1 = x1;
    void Add(const Engine::Vector2& p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    bool Empty() const { return !(x1 >= x0 && y1 >= y0); }
    Engine::Rect ToRect() const { return Empty() ? Engine::Rect{} : Engine::Rect{x0, y0, x1 - x0, y1 - y0}; }
};

// The camera a rectangle is drawn through: that of its topmost canvas. Null for an overlay
// canvas, and for a rectangle under no canvas (`found` tells the two apart).
Engine::Camera* CameraOf(const Engine::RectTransform* rect, bool* found = nullptr) {
    const Engine::Canvas* canvas = rect->GetComponentInParent<Engine::Canvas>(true);
    if (found) *found = canvas != nullptr;
    return canvas ? const_cast<Engine::Canvas*>(canvas)->rootCanvas()->eventCamera() : nullptr;
}

void AddCorners(Bounds& b, const Engine::RectTransform* rect, const Engine::Camera* camera) {
    std::array<Engine::Vector3, 4> corners;
    rect->GetWorldCorners(corners);
    for (const auto& c : corners) b.Add(Engine::RectTransformUtility::WorldToScreenPoint(camera, c));
}

bool Overlap(const Engine::Rect& a, const Engine::Rect& b) {
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.xMin() < b.xMax() && b.xMin() < a.xMax() &&
           a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

}  // namespace

void HudArea::OnEnable() { Live().push_back(this); }

void HudArea::OnDisable() {
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Engine::Rect HudArea::ScreenRectOf(const Engine::RectTransform* rect) {
    if (!rect) return {};
    Bounds b;
    AddCorners(b, rect, CameraOf(rect));
    return b.ToRect();
}

Engine::Rect HudArea::DrawnScreenRect(const Engine::RectTransform* root) {
    if (!root) return {};
    Bounds b;
    const Engine::Transform* top = root->transform();
    // Under a canvas every graphic below the root is drawn through that canvas's topmost one, so
    // the camera is looked up once; without one each graphic may bring its own canvas.
    bool underCanvas = false;
    Engine::Camera* rootCamera = CameraOf(root, &underCanvas);
    for (auto* graphic : root->GetComponentsInChildren<Engine::UI::Graphic>(true)) {
        // What is switched off below the root's own children is not drawn even when they are shown.
        bool off = false;
        for (const Engine::Transform* t = graphic->transform(); t && t != top && !off; t = t->parent())
            off = t->parent() != top && !t->gameObject()->activeSelf();
        if (off || !graphic->enabled()) continue;
        auto* rect = graphic->GetComponent<Engine::RectTransform>();
        if (!rect) continue;
        // A rectangle is worked out through its whole parent chain: once is enough.
        const Engine::Rect own = rect->rect();
        if (own.width > 0 && own.height > 0) AddCorners(b, rect, underCanvas ? rootCamera : CameraOf(rect));
    }
    return b.ToRect();
}

std::vector<Engine::Rect> HudArea::ScreenRects() {
    std::vector<Engine::Rect> rects;
    for (HudArea* area : Live()) {
        if (!area->isActiveAndEnabled()) continue;
        Engine::Rect r = ScreenRectOf(area->GetComponent<Engine::RectTransform>());
        if (r.width > 0 && r.height > 0) rects.push_back(r);
    }
    return rects;
}

bool HudArea::Covers(const Engine::Rect& rect) { return Covers(ScreenRects(), rect); }

bool HudArea::Covers(const std::vector<Engine::Rect>& areas, const Engine::Rect& rect) {
    for (const auto& r : areas)
        if (Overlap(r, rect)) return true;
    return false;
}

ScreenInsets HudArea::Insets(float width, float height) {
    ScreenInsets insets;
    for (const auto& r : ScreenRects()) {
        if (r.yMin() + r.height * 0.5f > height * 0.5f)
            insets.top = std::max(insets.top, height - r.yMin());
        else
            insets.bottom = std::max(insets.bottom, r.yMax());
    }
    (void)width;
    return insets;
}

}  // namespace Tarn
