/*
 * Declares the scrolling component: its settings, its pointer handlers and the state they share.
 * Settings are plain values read on the next event or LateUpdate, so changing one moves nothing by
 * itself. The handlers record a drag, LateUpdate turns it into motion, and listeners hear of
 * movement from there.
 */
#pragma once
#include "tarn/engine/core/Event.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/rx/Subject.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/EventSystem.h"

namespace Engine::UI {

// A view onto a content area larger than itself: a finger drags the content, the wheel scrolls
// it, and after a drag it glides on and (elastic) springs back inside the view. Put a RectMask2D
// on the viewport to hide what lies outside it.
class ScrollRect final : public Component,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
public:
    // Unrestricted turns edge correction off, Elastic lets content be pulled past an edge and
    // springs it back, and Clamped stops it at the edge.
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    ScrollRect() = default;

    RectTransform* content() const { return content_.Get(); }
    void SetContent(RectTransform* r) { content_ = r; }
    // The visible area; this object's rectangle when not set.
    RectTransform* viewport() const;
    // Null returns to using this object's own rectangle.
    void SetViewport(RectTransform* r) { viewport_ = r; }
    bool horizontal() const { return horizontal_; }
    bool vertical() const { return vertical_; }
    void SetHorizontal(bool v) { horizontal_ = v; }
    void SetVertical(bool v) { vertical_ = v; }
    MovementType movementType() const { return movementType_; }
    void SetMovementType(MovementType m) { movementType_ = m; }
    float elasticity() const { return elasticity_; }
    // The smoothing time in seconds for the spring-back; smaller values return content sooner.
    void SetElasticity(float v) { elasticity_ = v; }
    bool inertia() const { return inertia_; }
    void SetInertia(bool v) { inertia_ = v; }
    float decelerationRate() const { return decelerationRate_; }
    // The fraction of speed left after one second of gliding: 1 never slows down and 0 stops at
    // once.
    void SetDecelerationRate(float v) { decelerationRate_ = v; }
    // Canvas units moved per wheel notch.
    float scrollSensitivity() const { return scrollSensitivity_; }
    void SetScrollSensitivity(float v) { scrollSensitivity_ = v; }
    Vector2 velocity() const { return velocity_; }
    // Takes effect in the next LateUpdate when no drag is under way; where inertia is off and no
    // spring is acting, it is cleared there instead.
    void SetVelocity(Vector2 v) { velocity_ = v; }
    // Ends a glide, but elastic content outside its edges still springs back.
    void StopMovement() { velocity_ = Vector2(0); }

    // 0 at the left / bottom end, 1 at the right / top end.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);

    // Carries the same values as the observable below. Both are sent from LateUpdate, so a
    // position set by code is reported there and not inside the setter.
    Event<Vector2>& onValueChanged() { return onValueChanged_; }
    Observable<Vector2> OnValueChangedAsObservable() const { return changes_.AsObservable(); }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

    // Only settings are visited; velocity, drag state and cached bounds are left out.
    template <class V>
    void VisitFields(V& v) {
        v("content", content_);
        v("viewport", viewport_);
        v("horizontal", horizontal_);
        v("vertical", vertical_);
        v("movementType", movementType_);
        v("elasticity", elasticity_);
        v("inertia", inertia_);
        v("decelerationRate", decelerationRate_);
        v("scrollSensitivity", scrollSensitivity_);
    }

protected:
    void LateUpdate() override;
    // Tells subscribers of the observable that no more values will come.
    void OnDestroy() override { changes_.OnCompleted(); }

private:
    // An axis-aligned box in the viewport's local space, which lets view and content be compared
    // directly.
    struct Bounds2 {
        Vector2 min{0}, max{0};
        Vector2 size() const { return max - min; }
        Vector2 center() const { return (min + max) * 0.5f; }
    };
    void UpdateBounds();
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 p);
    bool LocalCursor(PointerEventData& e, Vector2& out) const;

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    float scrollSensitivity_ = 20.f;

    // In anchored position units per second.
    Vector2 velocity_{0};
    bool dragging_ = false;
    // Pointer and content positions at the start of the drag, meaningful only while `dragging_` is
    // true.
    Vector2 pointerStart_{0};
    Vector2 contentStart_{0};
    // The content position seen by the last LateUpdate, used both to measure drag speed and to
    // detect changes.
    Vector2 prevPosition_{0};
    bool hasPrev_ = false;
    // A cache that is only as fresh as the last UpdateBounds call.
    Bounds2 viewBounds_, contentBounds_;
    Event<Vector2> onValueChanged_;
    Subject<Vector2> changes_;
};

}  // namespace Engine::UI
