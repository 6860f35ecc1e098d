#pragma once
#include "tarn/engine/core/Event.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/rx/Subject.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Selectable.h"

namespace Engine::UI {

// A value between minValue and maxValue set by pressing or dragging along the control. The fill
// rectangle stretches from the start to the value, the handle sits at the value.
class Slider final : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Slider() = default;

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    // Changing the range clamps the value (and reports it when it moved).
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool v);
    float value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float t);
    Direction direction() const { return direction_; }
    void SetDirection(Direction d) { direction_ = d; UpdateVisuals(); }
    RectTransform* fillRect() const { return fillRect_.Get(); }
    RectTransform* handleRect() const { return handleRect_.Get(); }
    void SetFillRect(RectTransform* r) { fillRect_ = r; UpdateVisuals(); }
    void SetHandleRect(RectTransform* r) { handleRect_ = r; UpdateVisuals(); }

    Event<float>& onValueChanged() { return onValueChanged_; }
    // The current value at once, then every change; completes when the slider is destroyed.
    Observable<float> OnValueChangedAsObservable() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }

    template <class V>
    void VisitFields(V& v) {
        Selectable::VisitFields(v);
        v("fillRect", fillRect_);
        v("handleRect", handleRect_);
        v("direction", direction_);
        v("minValue", minValue_);
        v("maxValue", maxValue_);
        v("wholeNumbers", wholeNumbers_);
        v("value", value_);
    }

protected:
    void Start() override;
    void OnDestroy() override { changes_.OnCompleted(); }

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    void UpdateDrag(PointerEventData& e);
    int axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
    bool reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }

    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
    Direction direction_ = Direction::LeftToRight;
    float minValue_ = 0.f;
    float maxValue_ = 1.f;
    bool wholeNumbers_ = false;
    float value_ = 0.f;
    Event<float> onValueChanged_;
    Subject<float> changes_;
};

}  // namespace Engine::UI
