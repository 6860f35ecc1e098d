#include "tarn/game/ui/HudArea.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// The HUD's screen rectangles are asked for many times a frame (by the camera's framing, the
// guide arrow and every floating label) and seldom change: they are kept while the set of areas,
// each area's transform chain, its canvas camera's projection, every shape and the screen's size
// stay as they were, and are then exactly what measuring again would give.
struct KeptRects {
    struct Area {
        const HudArea* area;
        bool active;
        std::uint64_t stamp;
        Engine::Ref<Engine::Canvas> canvas;  // the topmost canvas above it
        const Engine::Camera* camera;
        std::uint64_t cameraStamp;
    };
    bool valid = false;
    std::uint64_t liveVersion = 0, shapes = 0;
    int width = 0, height = 0;
    std::vector<Area> areas;
    std::vector<Engine::Rect> rects;
};
std::uint64_t g_liveVersion = 1;
KeptRects& Kept() {
    static KeptRects kept;
    return kept;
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

// The topmost canvas above a rectangle (null under none).
Engine::Canvas* TopCanvasOf(const Engine::RectTransform* rect) {
    Engine::Canvas* canvas = rect->GetComponentInParent<Engine::Canvas>(true);
    return canvas ? canvas->rootCanvas() : nullptr;
}

// The camera a rectangle is drawn through: that of its topmost canvas. Null for an overlay
// canvas, and for a rectangle under no canvas (`found` tells the two apart).
Engine::Camera* CameraOf(const Engine::RectTransform* rect, bool* found = nullptr) {
    Engine::Canvas* canvas = TopCanvasOf(rect);
    if (found) *found = canvas != nullptr;
    return canvas ? canvas->eventCamera() : nullptr;
}

// What follows the HUD (the banner's inset, the guide's arrow) asks for the same rectangles'
// screen rectangles every frame: each is kept, as the HUD's own are, while its transform chain,
// every shape, its canvas camera's projection and the screen's size stay as they were.
struct KeptScreenRect {
    Engine::Ref<Engine::RectTransform> rect;
    std::uint64_t stamp = 0, shapes = 0, cameraStamp = 0;
    int width = 0, height = 0;
    Engine::Ref<Engine::Canvas> canvas;  // the topmost canvas above it
    bool underCanvas = false;
    const Engine::Camera* camera = nullptr;
    Engine::Rect screen;
};
std::vector<KeptScreenRect>& KeptScreenRects() {
    static std::vector<KeptScreenRect> kept;
    return kept;
}

void AddCorners(Bounds& b, const Engine::RectTransform* rect, const Engine::Camera* camera) {
    std::array<Engine::Vector3, 4> corners;
    rect->GetWorldCorners(corners);
    if (!camera) {
        for (const auto& c : corners) b.Add(Engine::Vector2(c));
        return;
    }
    std::array<Engine::Vector3, 4> screen;
    camera->WorldToScreenPoints(corners.data(), screen.data(), 4);
    for (const auto& c : screen) b.Add(Engine::Vector2(c));
}

bool Overlap(const Engine::Rect& a, const Engine::Rect& b) {
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.xMin() < b.xMax() && b.xMin() < a.xMax() &&
           a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

}  // namespace

void HudArea::OnEnable() {
    ++g_liveVersion;
    Live().push_back(this);
}

void HudArea::OnDisable() {
    ++g_liveVersion;
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Engine::Rect HudArea::ScreenRectOf(const Engine::RectTransform* rect) {
    if (!rect) return {};
    auto& all = KeptScreenRects();
    KeptScreenRect* k = nullptr;
    for (auto& e : all)
        if (e.rect.Get() == rect) k = &e;
    if (k && k->shapes == Engine::RectTransform::ShapeClock() && k->width == Engine::Screen::width() &&
        k->height == Engine::Screen::height() && rect->transform()->WorldUnchangedSince(k->stamp)) {
        Engine::Canvas* canvas = k->canvas.Get();
        if (k->underCanvas == (canvas != nullptr)) {
            const Engine::Camera* camera = canvas ? canvas->eventCamera() : nullptr;
            if (camera == k->camera && (!camera || camera->projectionStamp() == k->cameraStamp)) return k->screen;
        }
    }
    Engine::Canvas* canvas = TopCanvasOf(rect);
    Engine::Camera* camera = canvas ? canvas->eventCamera() : nullptr;
    Bounds b;
    AddCorners(b, rect, camera);
    if (!k) {
        all.erase(std::remove_if(all.begin(), all.end(), [](const KeptScreenRect& e) { return !e.rect.Get(); }), all.end());
        all.emplace_back();
        k = &all.back();
        k->rect = const_cast<Engine::RectTransform*>(rect);
    }
    k->shapes = Engine::RectTransform::ShapeClock();
    k->width = Engine::Screen::width();
    k->height = Engine::Screen::height();
    k->canvas = canvas;
    k->underCanvas = canvas != nullptr;
    k->camera = camera;
    k->cameraStamp = camera ? camera->projectionStamp() : 0;
    k->screen = b.ToRect();
    // Taken after measuring: bringing a rectangle up to date may write its position.
    k->stamp = Engine::Transform::ChangeClockReading();
    return k->screen;
}

namespace {

Engine::Rect MeasureDrawn(const Engine::RectTransform* root, bool underCanvas, Engine::Camera* rootCamera) {
    Bounds b;
    const Engine::Transform* top = root->transform();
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

// A label moves every frame but seldom changes inside: its drawn rectangle is kept with where its
// own origin was on screen, and while nothing under it, no shape, nothing above it and nothing of
// its camera changed, only the origin moved and the rectangle moves with it.
struct KeptDrawn {
    struct Node {
        const Engine::Transform* t;
        Engine::Vector3 position;
        Engine::Quaternion rotation;
        Engine::Vector3 scale;
        bool active;
        std::size_t components;
        int children;
    };
    Engine::Ref<Engine::RectTransform> root;
    std::uint64_t shapes = 0, stamp = 0, cameraStamp = 0;
    const Engine::Camera* camera = nullptr;
    bool underCanvas = false;
    int width = 0, height = 0;
    std::size_t components = 0;  // the root's own
    // The root's own graphic (a pop-up text is one), with whether it was enabled; one added
    // changes the count of components, one taken away reads as null.
    Engine::Ref<Engine::UI::Graphic> graphic;
    bool hadGraphic = false, graphicEnabled = false;
    Engine::Quaternion rotation;
    Engine::Vector3 scale;
    Engine::Vector2 origin;
    std::vector<Node> nodes;  // below the root, depth first
    std::vector<std::pair<const Engine::UI::Graphic*, bool>> graphics;  // with whether each was enabled
    Engine::Rect rect;
};

std::vector<KeptDrawn>& KeptDrawnRects() {
    static std::vector<KeptDrawn> kept;
    return kept;
}

void CollectBelow(const Engine::Transform* t, std::vector<KeptDrawn::Node>& nodes,
                  std::vector<std::pair<const Engine::UI::Graphic*, bool>>& graphics) {
    for (int i = 0; i < t->childCount(); ++i) {
        const Engine::Transform* c = t->GetChild(i);
        const Engine::GameObject* go = c->gameObject();
        nodes.push_back({c, c->localPosition(), c->localRotation(), c->localScale(), go->activeSelf(),
                         go->Components().size(), c->childCount()});
        if (auto* g = go->GetComponent<Engine::UI::Graphic>()) graphics.emplace_back(g, g->enabled());
        CollectBelow(c, nodes, graphics);
    }
}

// Whether the tree below `t` is node for node what was kept, from `next` on.
bool SameBelow(const Engine::Transform* t, const KeptDrawn& k, std::size_t& next, std::size_t& nextGraphic) {
    for (int i = 0; i < t->childCount(); ++i) {
        const Engine::Transform* c = t->GetChild(i);
        if (next >= k.nodes.size()) return false;
        const KeptDrawn::Node& n = k.nodes[next++];
        const Engine::GameObject* go = c->gameObject();
        if (n.t != c || n.active != go->activeSelf() || n.children != c->childCount() ||
            n.components != go->Components().size() ||
            std::memcmp(&n.position, &c->localPosition(), sizeof n.position) != 0 ||
            std::memcmp(&n.rotation, &c->localRotation(), sizeof n.rotation) != 0 ||
            std::memcmp(&n.scale, &c->localScale(), sizeof n.scale) != 0)
            return false;
        if (auto* g = go->GetComponent<Engine::UI::Graphic>()) {
            if (nextGraphic >= k.graphics.size()) return false;
            const auto& kg = k.graphics[nextGraphic++];
            if (kg.first != g || kg.second != g->enabled()) return false;
        }
        if (!SameBelow(c, k, next, nextGraphic)) return false;
    }
    return true;
}

Engine::Vector2 OriginOnScreen(const Engine::RectTransform* root, const Engine::Camera* camera) {
    const Engine::Vector3 p = root->position();
    if (!camera) return Engine::Vector2(p);
    return Engine::Vector2(camera->WorldToScreenPoint(p));
}

KeptDrawn* FindKept(const Engine::RectTransform* root) {
    for (auto& e : KeptDrawnRects())
        if (e.root.Get() == root) return &e;
    return nullptr;
}

// Whether only the root's place can have changed since `k` was measured.
bool StillHolds(const KeptDrawn& k, const Engine::RectTransform* root, const Engine::Camera* rootCamera) {
    const Engine::Transform* t = root->transform();
    if (k.shapes != Engine::RectTransform::ShapeClock() || k.camera != rootCamera ||
        (rootCamera && rootCamera->projectionStamp() != k.cameraStamp) || k.width != Engine::Screen::width() ||
        k.height != Engine::Screen::height())
        return false;
    if (t->parent() && !t->parent()->WorldUnchangedSince(k.stamp)) return false;
    if (std::memcmp(&k.rotation, &t->localRotation(), sizeof k.rotation) != 0 ||
        std::memcmp(&k.scale, &t->localScale(), sizeof k.scale) != 0)
        return false;
    if (k.hadGraphic) {
        const Engine::UI::Graphic* g = k.graphic.Get();
        if (!g || g->enabled() != k.graphicEnabled) return false;
    }
    std::size_t next = 0, nextGraphic = 0;
    return t->gameObject()->Components().size() == k.components && SameBelow(t, k, next, nextGraphic) &&
           next == k.nodes.size() && nextGraphic == k.graphics.size();
}

// The kept rectangle with the root's origin at `origin` on screen.
Engine::Rect MovedTo(const KeptDrawn& k, Engine::Vector2 origin) {
    Engine::Rect r = k.rect;
    if (r.width > 0 || r.height > 0) {
        r.x += origin.x - k.origin.x;
        r.y += origin.y - k.origin.y;
    }
    return r;
}

}  // namespace

bool HudArea::KeptDrawnScreenRect(const Engine::RectTransform* root, const Engine::Vector3& localPosition,
                                  Engine::Rect& out) {
    if (!root) return false;
    bool underCanvas = false;
    const Engine::Camera* rootCamera = CameraOf(root, &underCanvas);
    const KeptDrawn* k = underCanvas ? FindKept(root) : nullptr;
    if (!k || !StillHolds(*k, root, rootCamera)) return false;
    // Where the root's origin would be, as its Transform works it out from the parent's.
    const Engine::Transform* parent = root->transform()->parent();
    const Engine::Vector3 world = parent ? parent->TransformPoint(localPosition) : localPosition;
    out = MovedTo(*k, rootCamera ? Engine::Vector2(rootCamera->WorldToScreenPoint(world)) : Engine::Vector2(world));
    return true;
}

Engine::Rect HudArea::DrawnScreenRect(const Engine::RectTransform* root) {
    if (!root) return {};
    // Under a canvas every graphic below the root is drawn through that canvas's topmost one, so
    // the camera is looked up once; without one each graphic may bring its own canvas.
    bool underCanvas = false;
    Engine::Camera* rootCamera = CameraOf(root, &underCanvas);
    // Moving with the origin holds for a flat tree drawn through one camera (each graphic may
    // bring its own without a canvas).
    if (!underCanvas) return MeasureDrawn(root, underCanvas, rootCamera);
    const Engine::Transform* t = root->transform();
    auto& all = KeptDrawnRects();
    KeptDrawn* k = FindKept(root);
    if (k && StillHolds(*k, root, rootCamera)) return MovedTo(*k, OriginOnScreen(root, rootCamera));
    const Engine::Rect measured = MeasureDrawn(root, underCanvas, rootCamera);
    if (!k) {
        all.erase(std::remove_if(all.begin(), all.end(), [](const KeptDrawn& e) { return !e.root.Get(); }), all.end());
        all.emplace_back();
        k = &all.back();
        k->root = const_cast<Engine::RectTransform*>(root);
    }
    k->nodes.clear();
    k->graphics.clear();
    CollectBelow(t, k->nodes, k->graphics);
    k->shapes = Engine::RectTransform::ShapeClock();
    k->camera = rootCamera;
    k->cameraStamp = rootCamera ? rootCamera->projectionStamp() : 0;
    k->width = Engine::Screen::width();
    k->height = Engine::Screen::height();
    k->components = t->gameObject()->Components().size();
    auto* own = t->gameObject()->GetComponent<Engine::UI::Graphic>();
    k->graphic = own;
    k->hadGraphic = own != nullptr;
    k->graphicEnabled = own && own->enabled();
    k->rotation = t->localRotation();
    k->scale = t->localScale();
    k->origin = OriginOnScreen(root, rootCamera);
    k->rect = measured;
    // Taken after measuring: bringing a rectangle up to date may write its position.
    k->stamp = Engine::Transform::ChangeClockReading();
    return measured;
}

const std::vector<Engine::Rect>& HudArea::ScreenRects() {
    KeptRects& kept = Kept();
    const auto& live = Live();
    auto same = [&] {
        if (!kept.valid || kept.liveVersion != g_liveVersion || kept.shapes != Engine::RectTransform::ShapeClock() ||
            kept.width != Engine::Screen::width() || kept.height != Engine::Screen::height() || kept.areas.size() != live.size())
            return false;
        for (std::size_t i = 0; i < live.size(); ++i) {
            const KeptRects::Area& a = kept.areas[i];
            if (a.area != live[i] || a.active != live[i]->isActiveAndEnabled()) return false;
            if (!a.active) continue;
            if (!live[i]->transform()->WorldUnchangedSince(a.stamp)) return false;
            Engine::Canvas* canvas = a.canvas.Get();
            const Engine::Camera* camera = canvas ? canvas->eventCamera() : nullptr;
            if (camera != a.camera || (camera && camera->projectionStamp() != a.cameraStamp)) return false;
        }
        return true;
    };
    if (same()) return kept.rects;
    kept.valid = false;
    kept.areas.clear();
    kept.rects.clear();
    for (HudArea* area : live) {
        KeptRects::Area a{area, area->isActiveAndEnabled(), 0, nullptr, nullptr, 0};
        if (a.active) {
            const auto* rect = area->GetComponent<Engine::RectTransform>();
            Engine::Rect r = ScreenRectOf(rect);
            if (r.width > 0 && r.height > 0) kept.rects.push_back(r);
            Engine::Canvas* canvas = rect ? rect->GetComponentInParent<Engine::Canvas>(true) : nullptr;
            if (canvas) canvas = canvas->rootCanvas();
            a.canvas = canvas;
            a.camera = canvas ? canvas->eventCamera() : nullptr;
            a.cameraStamp = a.camera ? a.camera->projectionStamp() : 0;
            // Taken after measuring: bringing a rectangle up to date may write its position.
            a.stamp = Engine::Transform::ChangeClockReading();
        }
        kept.areas.push_back(std::move(a));
    }
    kept.liveVersion = g_liveVersion;
    kept.shapes = Engine::RectTransform::ShapeClock();
    kept.width = Engine::Screen::width();
    kept.height = Engine::Screen::height();
    kept.valid = true;
    return kept.rects;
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
