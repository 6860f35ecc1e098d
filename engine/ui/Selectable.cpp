/*
 * Keeps press, hover and selection as flags and fades a target graphic to the colour that fits
 * them. The event handlers change a flag and then call UpdateVisual, which works out the state
 * afresh through currentSelectionState, so no stored state can go stale. A new handler that
 * changes a flag has to call UpdateVisual too, as nothing here polls for changes.
 */
#include "tarn/engine/ui/Selectable.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/Graphic.h"

namespace Engine::UI {

void Selectable::Awake() {
    if (!targetGraphic_.Get()) targetGraphic_ = GetComponent<Graphic>();
}

void Selectable::OnEnable() { UpdateVisual(true); }

void Selectable::OnDisable() {
    // Cleared so that a press or hover cut short by disabling is not shown as current by the next
    // OnEnable.
    pointerDown_ = false;
    pointerInside_ = false;
    if (Graphic* g = targetGraphic_.Get()) g->CrossFadeColor(Color::White(), 0, true, true);
}

void Selectable::SetInteractable(bool v) {
    if (interactable_ == v) return;
    interactable_ = v;
    if (!v) {
        if (auto* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
            es->SetSelectedGameObject(nullptr);
    }
    UpdateVisual(false);
}

void Selectable::SetTargetGraphic(Graphic* g) {
    targetGraphic_ = g;
    UpdateVisual(true);
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    // The order of the tests is the priority: Pressed hides Selected, which hides Highlighted.
    // Dragging off a held control drops Pressed, and coming back restores it because pointerDown_
    // stays set until the release.
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (selected_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::UpdateVisual(bool instant) {
    Graphic* g = targetGraphic_.Get();
    if (!g || transition_ != Transition::ColorTint) return;
    Color c = colors_.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal: c = colors_.normalColor; break;
        case SelectionState::Highlighted: c = colors_.highlightedColor; break;
        case SelectionState::Pressed: c = colors_.pressedColor; break;
        case SelectionState::Selected: c = colors_.selectedColor; break;
        case SelectionState::Disabled: c = colors_.disabledColor; break;
    }
    float m = colors_.colorMultiplier;
    // Alpha is scaled as well: a disabled alpha of 0.5 with a multiplier of 2 becomes 1.
    c = {c.r * m, c.g * m, c.b * m, c.a * m};
    g->CrossFadeColor(c, instant ? 0.f : colors_.fadeDuration, true, true);
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pointerDown_ = true;
    if (KeepsSelection()) {
        if (auto* es = EventSystem::current()) es->SetSelectedGameObject(gameObject());
    }
    UpdateVisual(false);
}

void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    UpdateVisual(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    UpdateVisual(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    UpdateVisual(false);
}

void Selectable::OnSelect() {
    selected_ = true;
    UpdateVisual(false);
}

void Selectable::OnDeselect() {
    selected_ = false;
    UpdateVisual(false);
}

}  // namespace Engine::UI
