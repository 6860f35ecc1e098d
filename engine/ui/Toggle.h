#pragma once
#include "tarn/engine/core/Event.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/rx/Subject.h"
#include "tarn/engine/ui/Selectable.h"

namespace Engine::UI {

// An on/off switch; a click flips it. `graphic` (the check mark) shows while it is on.
class Toggle final : public Selectable, public IPointerClickHandler {
public:
    Toggle() = default;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool v) { Set(v, true); }
    void SetIsOnWithoutNotify(bool v) { Set(v, false); }
    Graphic* graphic() const { return graphic_.Get(); }
    void SetGraphic(Graphic* g);

    Event<bool>& onValueChanged() { return onValueChanged_; }
    // The current value at once, then every change; completes when the toggle is destroyed.
    Observable<bool> OnValueChangedAsObservable() const;

    void OnPointerClick(PointerEventData& e) override;

    template <class V>
    void VisitFields(V& v) {
        Selectable::VisitFields(v);
        v("isOn", isOn_);
        v("graphic", graphic_);
    }

protected:
    void Start() override { UpdateGraphic(); }
    void OnDestroy() override { changes_.OnCompleted(); }

private:
    void Set(bool v, bool notify);
    void UpdateGraphic();
    bool isOn_ = true;
    Ref<Graphic> graphic_;
    Event<bool> onValueChanged_;
    Subject<bool> changes_;
};

}  // namespace Engine::UI
