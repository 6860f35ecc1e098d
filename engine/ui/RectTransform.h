#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Time.h"

namespace Engine {

// The rectangle of a UI element, laid out relative to its parent's rectangle.
//
// The anchors are fractions of the parent rectangle (min and max corner); the element's corners
// sit at the anchor points moved by offsetMin / offsetMax. anchoredPosition is the pivot's
// offset from the anchor reference point (the anchors blended by the pivot), sizeDelta how much
// bigger the element is than the distance between its anchors. Rotation and scale stay on the
// object's Transform.
//
// The Transform's local position follows from these values and the parent's rectangle and is
// written back whenever either changes. A local position set on the Transform directly (by a
// tween, or by SetParent keeping the world position) is taken over as the new anchored position,
// so code that moves transforms works on UI elements too.
class RectTransform final : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    RectTransform() { ShapeChanged(); }
    ~RectTransform() override { ShapeChanged(); }

    // A new object under `parent` (null: a root) with a RectTransform.
    static RectTransform* Create(std::string name, Transform* parent = nullptr);
    static RectTransform* Create(std::string name, RectTransform* parent);
    // The RectTransform of `go` (null when it has none). Cheaper than GetComponent: the layout
    // and drawing passes ask for it on every object of every canvas, every frame.
    static RectTransform* Of(const GameObject* go);

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const;
    Vector3 anchoredPosition3D() const;
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetAnchoredPosition3D(Vector3 v);
    void SetSizeDelta(Vector2 v);

    // Offsets of the lower-left and upper-right corners from their anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    // The rectangle in the element's own space (the pivot at the origin).
    Rect rect() const;
    // Sets the size along one axis keeping the anchors (sizeDelta is adjusted).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors the element to one parent edge with an inset and a size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Transform shorthands.
    Vector3 localPosition() const;
    void SetLocalPosition(const Vector3& p);
    // The Transform's local position that SetLocalPosition(p) would leave, worked out without
    // moving anything: the position is written back through the anchored position.
    Vector3 PlacedLocalPosition(const Vector3& p) const;
    Vector3 localScale() const;
    void SetLocalScale(const Vector3& s);
    Vector3 position() const;

    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(std::array<Vector3, 4>& out) const;
    void GetLocalCorners(std::array<Vector3, 4>& out) const;
    // Local-to-world matrix with the local position brought up to date first.
    Matrix4 localToWorldMatrix() const;

    // Changes whenever some element's shape (size, anchors, pivot) or parent changes anywhere.
    static std::uint64_t ShapeClock() { return shapeClock_.load(std::memory_order_relaxed); }

    // The RectTransform of the parent object, or null.
    RectTransform* parentRect() const;

    // Writes the local position (and those of every descendant) from the layout values. The UI
    // pass calls this once a frame; setters call it for their own subtree.
    void SyncSubtree();
    // Makes sure this element's and its ancestors' local positions are current.
    void SyncChain() const;

    // While one is open, setters leave the Transform's local position alone; the UI pass opens one
    // around layout and brings every position up to date once at the end.
    class DeferSync {
    public:
        DeferSync() { ++depth_; }
        ~DeferSync() { --depth_; }
        DeferSync(const DeferSync&) = delete;
        DeferSync& operator=(const DeferSync&) = delete;
    };

    // The root canvas places its own object; layout then leaves that object's Transform alone.
    void SetDrivenByCanvas(bool driven) { drivenByCanvas_ = driven; }
    // Sets the layout values at once without bringing positions up to date (the caller syncs).
    void SetLayoutValues(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 sizeDelta);
    bool drivenByCanvas() const { return drivenByCanvas_; }
    // True when the Transform's local position was written from outside since this element last
    // placed it (a tween, or SetParent keeping the world position).
    bool MovedFromOutside() const {
        return synced_ && !drivenByCanvas_ && transform()->localPosition() != lastWritten_;
    }

    template <class V>
    void VisitFields(V& v) {
        ShapeChanged();
        v("anchorMin", anchorMin_);
        v("anchorMax", anchorMax_);
        v("pivot", pivot_);
        v("anchoredPosition", anchoredPosition_);
        v("sizeDelta", sizeDelta_);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformChildrenChanged() override;

private:
    // Parent rectangle in the parent's own space; a zero rectangle at the origin without a parent.
    Rect ParentRect() const;
    Vector2 AnchorReference(const Rect& parentRect) const;
    Rect RectIn(const Rect& parentRect) const;
    // Takes over a local position written to the Transform from outside.
    void Adopt() const { AdoptIn(ParentRect()); }
    void AdoptIn(const Rect& parentRect) const;
    void SyncSelf() const { SyncIn(ParentRect()); }
    // SyncChain, handing back this element's rectangle (the same value rect() gives).
    Rect SyncChainRect() const;
    void SyncIn(const Rect& parentRect) const;
    // What a setter changed: the element's place only, or its shape (size, anchors, pivot), which
    // layout groups, fitters and wrapped texts depend on. `moved` false: the value was set again.
    enum class Change { Place, Shape };
    void Changed(Change what, bool moved);
    void PlaceMoved() const;
    static inline thread_local int depth_ = 0;

    // A rectangle is kept until some element's shape changes anywhere (one clock for all) or the
    // element moves to another parent: shapes change seldom beside the many rectangle queries of
    // a frame (labels and hit tests ask again and again for the same ones).
    static inline std::atomic<std::uint64_t> shapeClock_{1};
    static void ShapeChanged() { shapeClock_.fetch_add(1, std::memory_order_relaxed); }
    mutable std::uint64_t rectAt_ = 0;
    mutable const Transform* rectParent_ = nullptr;
    mutable Rect rect_{};

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    mutable Vector2 anchoredPosition_{0, 0};
    Vector2 sizeDelta_{100, 100};
    mutable bool synced_ = false;
    mutable Vector3 lastWritten_{0, 0, 0};
    bool drivenByCanvas_ = false;
};

}  // namespace Engine
