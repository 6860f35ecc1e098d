/*
 * Keeps a switch's state, its check mark and its two kinds of listeners in step by sending clicks
 * and setters through Set.
 */
#include "tarn/engine/ui/Toggle.h"

#include "tarn/engine/ui/Graphic.h"

namespace Engine::UI {

void Toggle::SetGraphic(Graphic* g) {
    graphic_ = g;
    UpdateGraphic();
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic_.Get()) g->CrossFadeAlpha(isOn_ ? 1.f : 0.f, 0.f);
}

void Toggle::Set(bool v, bool notify) {
    // Setting the same value again notifies nobody.
    if (isOn_ == v) return;
    isOn_ = v;
    // The mark is updated first, so listeners see it already matching.
    UpdateGraphic();
    if (!notify) return;
    onValueChanged_.Invoke(v);
    changes_.OnNext(v);
}

Observable<bool> Toggle::OnValueChangedAsObservable() const {
    auto life = LifeToken();
    auto changes = changes_.AsObservable();
    const Toggle* self = this;
    return Observable<bool>([life, changes, self](Observer<bool> o) -> Disposable {
        // Checked before self is used, since a subscription may come after the toggle's
        // destruction.
        if (!life->alive) {
            if (o.onCompleted) o.onCompleted();
            return Disposable::Empty();
        }
        if (o.onNext) o.onNext(self->isOn_);
        return changes.Subscribe(o);
    });
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    SetIsOn(!isOn_);
}

}  // namespace Engine::UI
