/*
 * Maps a pointer position to a number in a range and shows that number through the anchors of a
 * fill and a handle rectangle. A press or drag goes through UpdateDrag to a fraction of the
 * travel, then through SetNormalizedValue to Set, which clamps, stores, redraws and notifies.
 * Changes to the range or to whole numbers pass through Set as well, so the stored value follows
 * the new limits.
 */
#include "tarn/engine/ui/Slider.h"

#include <cmath>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/RectTransformUtility.h"

namespace Engine::UI {

void Slider::Start() {
    // Assigned directly, so bringing a loaded value into range does not notify listeners.
    value_ = Clamp(value_);
    UpdateVisuals();
}

float Slider::Clamp(float v) const {
    // The limits may be given in either order. NaN and infinities become the lower one.
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    if (!std::isfinite(v)) v = lo;
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    float c = Clamp(v);
    if (c == value_) {
        // The same value can still need a redraw: at 5 in 0..10 the fill is half, and raising the
        // maximum to 20 makes it a quarter without any change to report.
        UpdateVisuals();
        return;
    }
    value_ = c;
    UpdateVisuals();
    if (!notify) return;
    onValueChanged_.Invoke(value_);
    changes_.OnNext(value_);
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    Set(value_, true);
}

void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool v) {
    wholeNumbers_ = v;
    Set(value_, true);
}

float Slider::normalizedValue() const {
    if (minValue_ == maxValue_) return 0.f;
    return Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float t) { SetValue(Mathf::Lerp(minValue_, maxValue_, t)); }

Observable<float> Slider::OnValueChangedAsObservable() const {
    auto life = LifeToken();
    auto changes = changes_.AsObservable();
    const Slider* self = this;
    return Observable<float>([life, changes, self](Observer<float> o) -> Disposable {
        // The life token is tested before self is touched, since the observable may outlive the
        // slider. A late subscriber then just gets the completion.
        if (!life->alive) {
            if (o.onCompleted) o.onCompleted();
            return Disposable::Empty();
        }
        if (o.onNext) o.onNext(self->value_);
        return changes.Subscribe(o);
    });
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    int a = axis();
    if (RectTransform* fill = fillRect_.Get()) {
        Vector2 mn = fill->anchorMin(), mx = fill->anchorMax();
        // A reversed fill grows from the far end: at t = 0.3 it spans 0.7 to 1. The anchors of the
        // other axis are left as they were.
        if (reversed()) { mn[a] = 1.f - t; mx[a] = 1.f; }
        else { mn[a] = 0.f; mx[a] = t; }
        fill->SetAnchors(mn, mx);
    }
    if (RectTransform* handle = handleRect_.Get()) {
        Vector2 mn = handle->anchorMin(), mx = handle->anchorMax();
        mn[a] = mx[a] = reversed() ? 1.f - t : t;
        handle->SetAnchors(mn, mx);
    }
}

void Slider::UpdateDrag(PointerEventData& e) {
    // The handle's (or else the fill's) parent spans the slider's travel.
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect_.Get()) area = h->parentRect();
    if (!area) if (RectTransform* f = fillRect_.Get()) area = f->parentRect();
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, e.pressEventCamera(), local)) return;
    Rect r = area->rect();
    int a = axis();
    float size = a == 0 ? r.width : r.height;
    if (size <= 0) return;
    // Measured from the area's low edge: 50 along a width of 200 gives 0.25, which becomes 0.75
    // when reversed.
    float t = Mathf::Clamp01(((a == 0 ? local.x - r.x : local.y - r.y)) / size);
    SetNormalizedValue(reversed() ? 1.f - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return;
    UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (!IsInteractable()) return;
    UpdateDrag(e);
}

}  // namespace Engine::UI
