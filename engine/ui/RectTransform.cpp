/*
 * Turns anchors, pivot, size delta and anchored position into a rectangle and into the Transform's
 * local position. Setters first adopt any move made directly on the Transform, then store the new
 * value and call Changed, which advances the shape clock, rewrites positions below the element and
 * marks layout dirty where needed. Rectangles depend only on shapes and parents, so they are
 * cached against that clock, while positions are pushed down from parent to child. The last
 * position written is remembered to tell the element's own writes from outside ones.
 */
#include "tarn/engine/ui/RectTransform.h"

#include <new>
#include <vector>

#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/LayoutGroup.h"

namespace Engine {

RectTransform* RectTransform::Create(std::string name, Transform* parent) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    auto* rt = go->AddComponent<RectTransform>();
    // Places the new object at once from its default layout values.
    rt->SyncSelf();
    return rt;
}

RectTransform* RectTransform::Create(std::string name, RectTransform* parent) {
    // The conditional has type Transform*, even for null, so this picks the other overload and
    // does not call itself.
    return Create(std::move(name), parent ? parent->transform() : nullptr);
}

RectTransform* RectTransform::Of(const GameObject* go) {
    if (!go) return nullptr;
    auto& slot = go->rectSlot();
    // A null answer is kept too, so an object without a RectTransform is not searched again while
    // the slot stays known.
    if (!slot.known) {
        slot.rect = nullptr;
        for (auto& c : go->Components())
            if (c->Is<RectTransform>()) {
                slot.rect = c.get();
                break;
            }
        slot.known = true;
    }
    return static_cast<RectTransform*>(slot.rect);
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform() ? transform()->parent() : nullptr;
    return p ? Of(p->gameObject()) : nullptr;
}

Rect RectTransform::ParentRect() const {
    RectTransform* p = parentRect();
    return p ? p->rect() : Rect{};
}

Rect RectTransform::rect() const {
    // The clock is read before the work, so a change made meanwhile leaves an old stamp and the
    // next call computes again. The stamp starts at 0 and the clock at 1, which forces the first
    // computation.
    const std::uint64_t now = shapeClock_.load(std::memory_order_relaxed);
    const Transform* parent = transform()->parent();
    if (rectAt_ != now || rectParent_ != parent) {
        rect_ = RectIn(ParentRect());
        rectAt_ = now;
        rectParent_ = parent;
    }
    return rect_;
}

// The rectangle is relative to the pivot. In a parent 200 wide, anchors 0 to 1 with a size delta
// of -20 give a width of 180, and pivot 0.5 puts the left edge at -90.
Rect RectTransform::RectIn(const Rect& pr) const {
    Vector2 size = (anchorMax_ - anchorMin_) * Vector2(pr.width, pr.height) + sizeDelta_;
    return Rect{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// The point in the parent's space from which the anchored position is measured. A parent 200 wide
// with a centred pivot starts at x = -100; anchors 0 and 1 blended by pivot 0.5 give 0, and both
// anchors at 0 give -100.
Vector2 RectTransform::AnchorReference(const Rect& pr) const {
    Vector2 origin(pr.x, pr.y);
    Vector2 size(pr.width, pr.height);
    Vector2 lo = origin + anchorMin_ * size;
    Vector2 hi = origin + anchorMax_ * size;
    return lo + (hi - lo) * pivot_;
}

// Compares the Transform with the last position written here; any difference is an outside move
// and becomes the new anchored position. Before the first sync there is nothing to compare with,
// and a canvas-driven element is not placed by its layout values.
void RectTransform::AdoptIn(const Rect& pr) const {
    if (!synced_ || drivenByCanvas_) return;
    Vector3 lp = transform()->localPosition();
    if (lp == lastWritten_) return;
    anchoredPosition_ = Vector2(lp.x, lp.y) - AnchorReference(pr);
    lastWritten_ = lp;
    PlaceMoved();
}

void RectTransform::SyncIn(const Rect& pr) const {
    // Adoption has to come first, or the write below would overwrite an outside move.
    AdoptIn(pr);
    if (drivenByCanvas_) return;
    // An object placed by its Transform before it became a UI element keeps its place.
    if (!synced_ && anchoredPosition_ == Vector2(0)) {
        Vector3 lp = transform()->localPosition();
        if (lp.x != 0 || lp.y != 0) anchoredPosition_ = Vector2(lp.x, lp.y) - AnchorReference(pr);
    }
    Vector2 xy = AnchorReference(pr) + anchoredPosition_;
    Vector3 lp(xy.x, xy.y, transform()->localPosition().z);
    transform()->SetLocalPosition(lp);
    // Remembering the value keeps the next adoption from mistaking this write for an outside move.
    lastWritten_ = lp;
    synced_ = true;
}

void RectTransform::SyncSubtree() {
    // Top-down, handing each element its parent's rectangle. An object without a RectTransform in
    // between gives its children no parent rectangle, as rect() sees it.
    struct Item {
        Transform* t;
        Rect parentRect;
    };
    // Every move of an element walks its subtree, so the walk keeps what it has still to visit on
    // the stack (left unset until used), spilling to the heap only for a subtree wider than that.
    constexpr std::size_t kInPlace = 48;
    alignas(Item) unsigned char storage[kInPlace * sizeof(Item)];
    Item* inPlace = reinterpret_cast<Item*>(storage);
    std::size_t held = 0;
    std::vector<Item> spilled;
    auto push = [&](const Item& it) {
        if (held < kInPlace) new (&inPlace[held++]) Item(it);
        else spilled.push_back(it);
    };
    push({transform(), ParentRect()});
    // Spilled items are taken first and are added only when the fixed stack is full. The fixed
    // part therefore stays full while any are spilled, and testing it alone is enough.
    while (held > 0) {
        Item it;
        if (!spilled.empty()) {
            it = spilled.back();
            spilled.pop_back();
        } else {
            it = inPlace[--held];
        }
        Rect own{};
        if (auto* rt = Of(it.t->gameObject())) {
            rt->SyncIn(it.parentRect);
            own = rt->RectIn(it.parentRect);
        }
        // Pushed last to first, so the first child is visited first.
        for (int i = it.t->childCount() - 1; i >= 0; --i) push({it.t->GetChild(i), own});
    }
}

void RectTransform::SyncChain() const { SyncChainRect(); }

Rect RectTransform::SyncChainRect() const {
    const RectTransform* chain[64];
    int n = 0;
    // The chain begins with this element, so it is never empty, and ends at the first ancestor
    // without a RectTransform. At most 64 elements are synced; the topmost gets its parent's
    // rectangle through ParentRect, so the rectangles hold for deeper chains too.
    for (const RectTransform* r = this; r && n < 64; r = r->parentRect()) chain[n++] = r;
    // Top-down, handing each element its parent's rectangle: every rectangle of the chain is
    // worked out once (asking each for its parent's would redo the chain above it every time).
    Rect pr = chain[n - 1]->ParentRect();
    while (n-- > 0) {
        chain[n]->SyncIn(pr);
        pr = chain[n]->RectIn(pr);
    }
    return pr;
}

Vector2 RectTransform::anchoredPosition() const {
    Adopt();
    return anchoredPosition_;
}

Vector3 RectTransform::anchoredPosition3D() const {
    Adopt();
    return {anchoredPosition_.x, anchoredPosition_.y, transform()->localPosition().z};
}

// The clock must advance before the sync, which would otherwise read stale parent rectangles. The
// sync runs even for an unchanged value, but is left to a later pass while a DeferSync is open on
// this thread. A shape change always marks layout dirty, a mere move only under a layout group.
void RectTransform::Changed(Change what, bool moved) {
    if (what == Change::Shape && moved) ShapeChanged();
    if (depth_ == 0) SyncSubtree();
    if (!moved) return;
    if (what == Change::Place) PlaceMoved();
    else Canvas::MarkLayoutDirty(transform());
}

void RectTransform::PlaceMoved() const {
    // A moved element changes no rectangle; only a layout group above it would place it again.
    Transform* p = transform()->parent();
    if (!p) return;
    for (auto& c : p->gameObject()->Components())
        if (c->isActiveAndEnabled() && ComponentCast<UI::HorizontalOrVerticalLayoutGroup>(c.get())) {
            Canvas::MarkLayoutDirty(transform());
            return;
        }
}

void RectTransform::OnEnable() {
    ShapeChanged();
    Canvas::MarkLayoutDirty(transform());
}
void RectTransform::OnDisable() {
    ShapeChanged();
    Canvas::MarkLayoutDirty(transform());
}
// A rectangle cache compares only its direct parent, so elements deeper below a moved child learn
// of the change through the clock.
void RectTransform::OnTransformChildrenChanged() {
    ShapeChanged();
    Canvas::MarkLayoutDirty(transform());
}

// Called by layout groups for each child. The early return keeps an already settled layout from
// marking itself dirty again.
void RectTransform::SetLayoutValues(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 sizeDelta) {
    Adopt();
    if (anchorMin == anchorMin_ && anchorMax == anchorMax_ && pivot == pivot_ && sizeDelta == sizeDelta_) return;
    anchorMin_ = anchorMin;
    anchorMax_ = anchorMax;
    pivot_ = pivot;
    sizeDelta_ = sizeDelta;
    ShapeChanged();
    Canvas::MarkLayoutDirty(transform());
}

void RectTransform::SetAnchorMin(Vector2 v) { SetAnchors(v, anchorMax_); }
void RectTransform::SetAnchorMax(Vector2 v) { SetAnchors(anchorMin_, v); }
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    // An outside move is measured from the anchor reference point, so it must be adopted while the
    // old anchors still hold. The other setters adopt first for the same reason.
    Adopt();
    bool moved = min != anchorMin_ || max != anchorMax_;
    anchorMin_ = min;
    anchorMax_ = max;
    Changed(Change::Shape, moved);
}
void RectTransform::SetPivot(Vector2 v) {
    Adopt();
    bool moved = v != pivot_;
    pivot_ = v;
    Changed(Change::Shape, moved);
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    Adopt();
    bool moved = v != anchoredPosition_;
    anchoredPosition_ = v;
    Changed(Change::Place, moved);
}
void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    Adopt();
    bool moved = Vector2(v.x, v.y) != anchoredPosition_;
    anchoredPosition_ = Vector2(v.x, v.y);
    Vector3 lp = transform()->localPosition();
    transform()->SetLocalPosition({lp.x, lp.y, v.z});
    // Only z is recorded: x and y were written back unchanged, and the new z must not look like an
    // outside move.
    lastWritten_.z = v.z;
    Changed(Change::Place, moved);
}
void RectTransform::SetSizeDelta(Vector2 v) {
    Adopt();
    bool moved = v != sizeDelta_;
    sizeDelta_ = v;
    Changed(Change::Shape, moved);
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
Vector2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vector2(1, 1) - pivot_); }

// Moves the lower-left corner and keeps the upper-right one. With size delta 100, pivot 0.5 and
// anchored position 50, the offsets are 0 and 100; setting the minimum to 10 gives size delta 90
// and position 55, so the maximum stays 100. Reading offsetMin also adopts outside moves.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    anchoredPosition_ += offset * (Vector2(1, 1) - pivot_);
    Changed(Change::Shape, offset != Vector2(0));
}

// The mirror case: the same element with its maximum set to 120 gets size delta 120 and position
// 60, leaving the minimum at 0.
void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    sizeDelta_ += offset;
    anchoredPosition_ += offset * pivot_;
    Changed(Change::Shape, offset != Vector2(0));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    Rect pr = ParentRect();
    float parentSize = i == 0 ? pr.width : pr.height;
    Adopt();
    // The anchors already span part of the size, and the delta supplies the rest. For 150 in a
    // parent of 200 with anchors 0 to 1 the delta is -50.
    float want = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
    bool moved = want != sizeDelta_[i];
    sizeDelta_[i] = want;
    Changed(Change::Shape, moved);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float a = end ? 1.f : 0.f;
    Adopt();
    Vector2 aMin = anchorMin_, aMax = anchorMax_, sd = sizeDelta_, ap = anchoredPosition_;
    anchorMin_[i] = a;
    anchorMax_[i] = a;
    sizeDelta_[i] = size;
    // The inset counts inward from the chosen edge, so it is negative at the top and right. Inset
    // 10, size 50 and pivot 0.5 give 35 from the left edge and -35 from the right one.
    anchoredPosition_[i] = end ? -inset - size * (1.f - pivot_[i]) : inset + size * pivot_[i];
    Changed(Change::Shape, aMin != anchorMin_ || aMax != anchorMax_ || sd != sizeDelta_ || ap != anchoredPosition_);
}

Vector3 RectTransform::localPosition() const {
    SyncChain();
    return transform()->localPosition();
}

void RectTransform::SetLocalPosition(const Vector3& p) {
    if (drivenByCanvas_) return;
    Adopt();
    Vector2 before = anchoredPosition_;
    // The position is kept as an anchored position, so the element later follows its parent's
    // rectangle instead of staying at the given point.
    anchoredPosition_ = Vector2(p.x, p.y) - AnchorReference(ParentRect());
    transform()->SetLocalPosition(p);
    lastWritten_ = p;
    synced_ = true;
    Changed(Change::Place, anchoredPosition_ != before);
}

Vector3 RectTransform::PlacedLocalPosition(const Vector3& p) const {
    if (drivenByCanvas_) return transform()->localPosition();
    // With syncing deferred, SetLocalPosition leaves exactly the given point on the Transform.
    if (depth_ > 0) return p;
    // As SetLocalPosition and the sync after it compute it, so that the result is the same to the bit.
    const Vector2 anchored = Vector2(p.x, p.y) - AnchorReference(ParentRect());
    const Vector2 xy = AnchorReference(ParentRect()) + anchored;
    return {xy.x, xy.y, p.z};
}

Vector3 RectTransform::localScale() const { return transform()->localScale(); }
// Scale takes no part in the rectangles, so neither the clock nor the layout is touched.
void RectTransform::SetLocalScale(const Vector3& s) { transform()->SetLocalScale(s); }

Vector3 RectTransform::position() const {
    // World values depend on each ancestor's local position, so the whole chain is brought up to
    // date first.
    SyncChain();
    return transform()->position();
}

Matrix4 RectTransform::localToWorldMatrix() const {
    SyncChain();
    return transform()->localToWorldMatrix();
}

namespace {
void CornersOf(const Rect& r, std::array<Vector3, 4>& out) {
    out[0] = {r.xMin(), r.yMin(), 0};
    out[1] = {r.xMin(), r.yMax(), 0};
    out[2] = {r.xMax(), r.yMax(), 0};
    out[3] = {r.xMax(), r.yMin(), 0};
}
}  // namespace

void RectTransform::GetLocalCorners(std::array<Vector3, 4>& out) const { CornersOf(rect(), out); }

void RectTransform::GetWorldCorners(std::array<Vector3, 4>& out) const {
    // Bringing the chain's positions up to date works out every rectangle of the chain on the
    // way down; the last one is this element's own, so the chain is not walked a second time.
    CornersOf(SyncChainRect(), out);
    Matrix4 m = transform()->localToWorldMatrix();
    // A w of 1 makes the matrix's translation apply to the corner.
    for (auto& c : out) c = Vector3(m * Vector4(c, 1.f));
}

}  // namespace Engine
