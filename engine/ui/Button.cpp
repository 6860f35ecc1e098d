/*
 * Tells the event's listeners of a click first, then the observable's subscribers.
 */
#include "tarn/engine/ui/Button.h"

namespace Engine::UI {

void Button::Press() {
    if (!IsInteractable()) return;
    onClick_.Invoke();
    clicks_.OnNext(Unit{});
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

}  // namespace Engine::UI
