#pragma once
#include "tarn/engine/core/Event.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/rx/Subject.h"
#include "tarn/engine/ui/Selectable.h"

namespace Engine::UI {

// A control that reports a click: a finger pressed and lifted on it (a drag that a scroll view
// takes over is no click). Nothing is reported while it is not interactable.
class Button final : public Selectable, public IPointerClickHandler {
public:
    Button() = default;

    Event<>& onClick() { return onClick_; }
    // One value per click; completes when the button is destroyed.
    Observable<Unit> OnClickAsObservable() const { return clicks_.AsObservable(); }

    void OnPointerClick(PointerEventData& e) override;
    // Clicks as if pressed (tools and tests); ignored while not interactable.
    void Press();

    template <class V>
    void VisitFields(V& v) {
        Selectable::VisitFields(v);
    }

protected:
    void OnDestroy() override { clicks_.OnCompleted(); }

private:
    Event<> onClick_;
    Subject<Unit> clicks_;
};

}  // namespace Engine::UI
