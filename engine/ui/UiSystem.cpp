/*
 * Runs the UI's part of each frame in three steps hooked into the runtime. Early in the frame it
 * places the root canvases and processes events; late in the frame it places them again and lays
 * out the ones marked dirty; as a render overlay it turns the graphics into one draw list and
 * hands that to the renderer. Canvases and layout groups take part once registered. The tree walk
 * in ForEachGraphic supplies draw order, clip rectangles and pixel matrices, and relies on
 * transforms the layout step has already synced.
 */
#include "tarn/engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/render/RenderSystem.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/ComponentKinds.h"
#include "tarn/engine/ui/CanvasScaler.h"
#include "tarn/engine/ui/Font.h"
#include "tarn/engine/ui/Graphic.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/Layout.h"
#include "tarn/engine/ui/LayoutGroup.h"
#include "tarn/engine/ui/RectMask2D.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/SafeArea.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/engine/ui/UiRenderer.h"

namespace Engine::UI {

namespace {
constexpr int kEventsOrder = 100;    // after the input system (order 0)
constexpr int kLayoutOrder = 1000;   // after the cameras (the camera rig runs at -100)
constexpr int kOverlayOrder = 100;   // the immediate-mode GUI draws above at 200

// Rectangles that do not meet give zero size, not negative: x ranges 0..10 and 20..30 yield x =
// 20, width 0. BuildDrawData skips graphics with such a clip.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Transforms all four corners, because under a rotation any of them can be the extreme one. The
// result is the upright box around the turned rectangle.
Rect ScreenBounds(const Matrix4& m, const Rect& r) {
    Vector2 lo(1e30f), hi(-1e30f);
    const Vector2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    for (auto& c : corners) {
        Vector2 p(m * Vector4(c, 0.f, 1.f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Visits a parent before its children and siblings in order, without recursion. An inactive object
// is dropped together with everything below it.
template <class F>
void PreOrder(Transform* root, F&& fn) {
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (!t->gameObject()->activeSelf()) continue;
        fn(t);
        // Pushed last to first, so the first child is popped next.
        for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
    }
}

template <class T, class F>
void ForEachComponent(GameObject* go, F&& fn) {
    for (auto& c : go->Components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* t = ComponentCast<T>(c.get())) fn(t);
    }
}
}  // namespace

UiSystem::UiSystem() {
    runtime_ = Runtime::TryCurrent();
    // Without a runtime the system stays inert: no frame steps and no overlay are added.
    if (!runtime_) return;
    Input::Attach();
    eventsSystem_ = runtime_->AddSystem(FramePhase::EarlyUpdate, kEventsOrder, [this] {
        // Placement comes first so that events are tested against canvases that fit the current
        // screen size.
        PlaceCanvases();
        events_.Process();
    });
    layoutSystem_ = runtime_->AddSystem(FramePhase::LateUpdate, kLayoutOrder, [this] { UpdateLayout(); });
    overlay_ = runtime_->Service<RenderSystem>().AddOverlay(kOverlayOrder, [this](const OverlayContext& ctx) { Draw(ctx); });
}

UiSystem::~UiSystem() = default;

UiSystem& UiSystem::Get() { return Runtime::Current().Service<UiSystem>(); }
// Unlike Get, this can be called when there is no runtime and then returns null.
UiSystem* UiSystem::Find() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->FindService<UiSystem>() : nullptr;
}

void UiSystem::Register(Canvas* c) {
    // Registering twice has no effect, so a canvas is never placed or drawn twice. The pointers
    // are used on later frames, so a canvas must be unregistered before it is destroyed.
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}
void UiSystem::Unregister(Canvas* c) { std::erase(canvases_, c); }

void UiSystem::Register(HorizontalOrVerticalLayoutGroup* g) {
    if (std::find(groups_.begin(), groups_.end(), g) == groups_.end()) groups_.push_back(g);
}
void UiSystem::Unregister(HorizontalOrVerticalLayoutGroup* g) { std::erase(groups_, g); }

std::vector<Canvas*> UiSystem::RootCanvases() const {
    std::vector<Canvas*> roots;
    CollectRootCanvases(roots);
    return roots;
}

void UiSystem::CollectRootCanvases(std::vector<Canvas*>& roots) const {
    roots.clear();
    // Sorting layer decides first, then the order within the layer; lower values come earlier and
    // are therefore drawn underneath.
    auto before = [](const Canvas* a, const Canvas* b) {
        if (a->sortingLayerValue() != b->sortingLayerValue()) return a->sortingLayerValue() < b->sortingLayerValue();
        return a->sortingOrder() < b->sortingOrder();
    };
    // Stable insertion: a handful of canvases, asked for several times a frame, needs no buffer.
    for (Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        auto at = roots.end();
        while (at != roots.begin() && before(c, *(at - 1))) --at;
        // The new canvas moves left only past those it strictly precedes, so equal ones keep their
        // registration order. Sorting orders 0, 2, 1 in one layer: the 1 passes the 2, stops at
        // the 0, and gives 0, 1, 2.
        roots.insert(at, c);
    }
}

void UiSystem::PlaceCanvases() {
    int w = Screen::width(), h = Screen::height();
    float dpi = Screen::dpi();
    // Safe areas follow the screen's; the screen size itself reaches each canvas below.
    if (Rect safe = Screen::safeArea(); safe != lastSafeArea_) {
        // Marks every registered canvas, not just the active roots, so one that is switched on
        // later also picks up the new safe area.
        lastSafeArea_ = safe;
        for (Canvas* c : canvases_) c->SetLayoutDirty();
    }
    CollectRootCanvases(placeRoots_);
    for (Canvas* canvas : placeRoots_) {
        // The order matters: the screen size determines pixelRect, the scaler works from that
        // rectangle, and the root is placed with the resulting scale.
        canvas->SetScreenSize(w, h);
        if (auto* scaler = canvas->GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled()) {
            Rect px = canvas->pixelRect();
            scaler->Handle(static_cast<int>(px.width), static_cast<int>(px.height), dpi);
        }
        canvas->UpdateRootPlacement();
        // A canvas with no pending layout change skips the walk over its subtree, which keeps the
        // repeated calls in a frame cheap.
        if (!canvas->layoutDirty()) continue;
        if (RectTransform* root = canvas->rectTransform()) root->SyncSubtree();
    }
}

void UiSystem::UpdateLayout() {
    // Before anything syncs positions, which would take such a move over unnoticed.
    for (HorizontalOrVerticalLayoutGroup* g : groups_) {
        Transform* t = g->transform();
        for (int i = 0; i < t->childCount(); ++i) {
            auto* rt = RectTransform::Of(t->GetChild(i)->gameObject());
            if (rt && rt->MovedFromOutside()) {
                // One moved child is enough to mark the canvas, so the rest of this group need not
                // be checked.
                Canvas::MarkLayoutDirty(t);
                break;
            }
        }
    }
    PlaceCanvases();
    // Placing switches no canvas on or off, so the roots it just placed are the ones to lay out
    // (copied: a layout hook may place the canvases again).
    layoutRoots_ = placeRoots_;
    for (Canvas* canvas : layoutRoots_) {
        if (!canvas->layoutDirty() || !canvas->rectTransform()) continue;
        // Cleared first: whatever this pass changes marks the canvas again, so layouts that settle
        // over more than one pass get them, and a settled one costs nothing from then on.
        canvas->ClearLayoutDirty();
        canvas->CountLayoutPass();
        LayOut(canvas);
    }
}

// Collects the layout parts of the active objects in one walk, then runs the horizontal and
// vertical passes over that list. The tree must not lose objects or components meanwhile, since
// the list holds plain pointers to them.
void UiSystem::LayOut(Canvas* canvas) {
    RectTransform* root = canvas->rectTransform();
    // Each object's layout parts, found once for both axes.
    struct Node {
        std::vector<ILayoutElement*> elements;
        std::vector<ContentSizeFitter*> fitters;
        std::vector<ILayoutController*> controllers;
    };
    std::vector<Node> nodes;
    std::vector<SafeArea*> safeAreas;
    PreOrder(canvas->transform(), [&](Transform* t) {
        Node n;
        for (auto& c : t->gameObject()->Components()) {
            if (!c->isActiveAndEnabled()) continue;
            Component* comp = c.get();
            if (comp->Is<SafeArea>()) safeAreas.push_back(static_cast<SafeArea*>(comp));
            if (auto* e = AsLayoutElement(comp)) n.elements.push_back(e);
            // A fitter is kept out of the controllers list, so it runs once per axis and ahead of
            // the controllers on the same object.
            if (comp->Is<ContentSizeFitter>()) n.fitters.push_back(static_cast<ContentSizeFitter*>(comp));
            else if (auto* lc = AsLayoutController(comp)) n.controllers.push_back(lc);
        }
        // Objects with no layout part are left out, so the passes below touch only those that
        // matter.
        if (!n.elements.empty() || !n.fitters.empty() || !n.controllers.empty()) nodes.push_back(std::move(n));
    });
    {
        // Covers the safe areas and both axes; its scope ends before the single SyncSubtree that
        // follows.
        RectTransform::DeferSync defer;
        for (SafeArea* s : safeAreas) s->Refresh();
        // Sizes bottom-up, then placement top-down; widths before heights, since a wrapped
        // text's height follows from its width.
        for (int axis = 0; axis < 2; ++axis) {
            // Walking the parent-first list backwards reaches children before their parents: P, A,
            // A1, B is measured as B, A1, A, P. A parent can then add up sizes its children have
            // already worked out.
            for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
                for (ILayoutElement* e : it->elements) {
                    if (axis == 0) e->CalculateLayoutInputHorizontal();
                    else e->CalculateLayoutInputVertical();
                }
            // Forwards this time, so a child is arranged after its parent has given it a size.
            for (Node& n : nodes) {
                // An object's own size first (fitters), then what it does to its children.
                for (ContentSizeFitter* f : n.fitters) {
                    if (axis == 0) f->SetLayoutHorizontal(); else f->SetLayoutVertical();
                }
                for (ILayoutController* c : n.controllers) {
                    if (axis == 0) c->SetLayoutHorizontal(); else c->SetLayoutVertical();
                }
            }
        }
    }
    // Runs after both axes, when sizes and positions are settled.
    root->SyncSubtree();
}

// Calls fn for each enabled graphic in drawing order, back to front. World-space canvases are
// skipped, as is a canvas without a RectTransform.
void UiSystem::ForEachGraphic(Canvas* canvas, const std::function<void(const GraphicVisit&)>& fn) const {
    RectTransform* root = canvas->rectTransform();
    if (!root || canvas->renderMode() == RenderMode::WorldSpace) return;
    Rect px = canvas->pixelRect();
    float sf = canvas->scaleFactor();
    // Canvas space to pixels. Element matrices are built down the tree from the root's own space;
    // every setter and the layout pass keep the Transforms current, so no position is stale here.
    Matrix4 toScreen = glm::translate(Matrix4(1.f), Vector3(px.x + px.width * 0.5f, px.y + px.height * 0.5f, 0.f));
    // Scaling applies before the move to the centre. On a 1920 x 1080 canvas at the origin with
    // scale 2, the point (10, 0) lands on pixel (980, 540).
    toScreen = glm::scale(toScreen, Vector3(sf, sf, 1.f));

    struct Item {
        Transform* t;
        bool clipped;
        Rect clip;
        Matrix4 m;  // this node's space to pixels
    };
    std::vector<Item> stack;
    stack.reserve(32);
    stack.push_back({canvas->transform(), false, {}, toScreen});
    int depth = 0;
    while (!stack.empty()) {
        // Taken out of the stack before children are pushed, since a push may reallocate it and
        // leave a reference dangling.
        Item it = std::move(stack.back());
        stack.pop_back();
        GameObject* go = it.t->gameObject();
        if (!go->activeSelf()) continue;
        if (auto* rt = RectTransform::Of(go)) {
            // Held here rather than in a member: a visit may walk another canvas.
            constexpr int kInPlace = 8;
            Graphic* inPlace[kInPlace];
            int held = 0;
            std::vector<Graphic*> more;
            bool masked = false;
            // Graphics are gathered before any is visited, because a mask may stand after them in
            // the component list and must still clip them. The first eight fit in the local array;
            // more spill into the vector, which otherwise allocates nothing.
            for (auto& c : go->Components()) {
                Component* comp = c.get();
                if (!comp->isActiveAndEnabled()) continue;
                if (comp->Is<RectMask2D>()) masked = true;
                else if (auto* g = ComponentCast<Graphic>(comp)) {
                    if (held < kInPlace) inPlace[held++] = g;
                    else more.push_back(g);
                }
            }
            if (masked) {
                // The clip is an upright box in pixels, so a rotated mask clips to its bounds
                // rather than to its turned edges.
                Rect b = ScreenBounds(it.m, rt->rect());
                // Nested masks can only narrow the area. The change is made to this item, so it
                // reaches the object's own graphics and its descendants but not its siblings.
                it.clip = it.clipped ? Intersect(it.clip, b) : b;
                it.clipped = true;
            }
            // depth counts graphics, not tree levels: a higher number means drawn later within
            // this canvas.
            for (int i = 0; i < held; ++i) fn(GraphicVisit{inPlace[i], rt, canvas, it.clipped, it.clip, depth++, it.m});
            for (Graphic* g : more) fn(GraphicVisit{g, rt, canvas, it.clipped, it.clip, depth++, it.m});
        }
        for (int i = it.t->childCount() - 1; i >= 0; --i) {
            Transform* c = it.t->GetChild(i);
            // What is switched off is not drawn, nor is anything below it: its matrix is not needed.
            if (!c->gameObject()->activeSelf()) continue;
            // Children inherit the clip and extend the matrix by their local one, so no chain of
            // parents has to be multiplied again.
            stack.push_back({c, it.clipped, it.clip, it.m * c->localMatrix()});
        }
    }
}

// Rebuilds the draw list from scratch in a member, so the returned reference shows new contents
// after the next call.
const UiDrawData& UiSystem::BuildDrawData() {
    drawData_.Clear();
    graphicsDrawn_ = 0;
    std::set<Font*> fonts;
    for (Canvas* canvas : RootCanvases()) {
        GraphicContext ctx{canvas->scaleFactor(), canvas->referencePixelsPerUnit()};
        ForEachGraphic(canvas, [&](const GraphicVisit& v) {
            // Checked before PopulateMesh to save building geometry that a closed mask would hide
            // anyway.
            if (v.clipped && (v.clip.width <= 0 || v.clip.height <= 0)) return;
            mesh_.Clear();
            v.graphic->PopulateMesh(mesh_, ctx);
            if (mesh_.indices.empty()) return;
            if (auto* text = ComponentCast<Text>(v.graphic)) {
                if (Font* f = text->usedFont()) fonts.insert(f);
            }
            const Matrix4& m = v.toScreen;
            // Texts land on whole pixels so that each glyph maps texel to pixel.
            Vector2 snap(0);
            // Snapping applies only while the axes are upright. An origin at 100.3 gives a shift
            // of -0.3 for every vertex, so the text moves as a whole and keeps its spacing.
            if (v.graphic->pixelSnap() && std::fabs(m[0][1]) < 1e-5f && std::fabs(m[1][0]) < 1e-5f) {
                Vector2 origin(m[3][0], m[3][1]);
                snap = glm::round(origin) - origin;
            }
            scratch_.resize(mesh_.vertices.size());
            Vector2 lo(1e30f), hi(-1e30f);
            for (std::size_t i = 0; i < mesh_.vertices.size(); ++i) {
                const auto& mv = mesh_.vertices[i];
                Vector2 p = Vector2(m * Vector4(mv.pos, 0.f, 1.f)) + snap;
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
                scratch_[i] = {p, mv.uv, PackColor(mv.color)};
            }
            // The test uses the real vertices, since a mesh can reach beyond its object's
            // rectangle. Merely touching the clip's edge counts as outside.
            if (v.clipped && (hi.x <= v.clip.xMin() || lo.x >= v.clip.xMax() || hi.y <= v.clip.yMin() ||
                              lo.y >= v.clip.yMax()))
                return;
            ++graphicsDrawn_;
            for (std::size_t s = 0; s < mesh_.sections.size(); ++s) {
                std::size_t first = mesh_.sections[s].firstIndex;
                // A section ends where the next begins, and the last ends with the indices.
                std::size_t end = s + 1 < mesh_.sections.size() ? mesh_.sections[s + 1].firstIndex : mesh_.indices.size();
                if (end <= first) continue;
                // Indices refer to the whole mesh, so each section passes all the vertices and
                // Append rebases the indices onto that copy.
                drawData_.Append(mesh_.sections[s].texture, v.clipped, v.clip, scratch_.data(), scratch_.size(),
                                 mesh_.indices.data() + first, end - first);
            }
        });
    }
    // Runs after all meshes are built and before Draw hands the list to the renderer; the set
    // makes it once per font, however many texts share it.
    for (Font* f : fonts) f->ApplyPages();
    return drawData_;
}

void UiSystem::Draw(const OverlayContext& ctx) {
    BuildDrawData();
    if (drawData_.empty()) return;
    // Created at the first frame that has something to draw.
    if (!renderer_) renderer_ = std::make_unique<UiRenderer>();
    renderer_->Draw(drawData_, ctx);
}

}  // namespace Engine::UI
