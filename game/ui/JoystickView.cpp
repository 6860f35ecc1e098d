/*
 * Decides each frame whether a finger or the keys steer, switches the ring to match and places
 * ring and knob. Both sources are reduced to an anchor and a point to lean toward, in the area's
 * local units, and then share the same placing code.
 */
#include "tarn/game/ui/JoystickView.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/RectTransformUtility.h"
#include "tarn/framework/core/InputManager.h"
#include "tarn/game/stage/SwipeManager.h"

namespace Tarn {

bool JoystickView::IsShown() const {
    const auto* r = ring.Get();
    return r && r->gameObject()->activeSelf();
}

Engine::Vector2 JoystickView::RingPosition() const {
    const auto* r = ring.Get();
    return r ? Engine::Vector2(r->localPosition().x, r->localPosition().y) : Engine::Vector2(0, 0);
}

// This is an offset from the ring because LateUpdate writes toward minus anchor into the knob's
// local position.
Engine::Vector2 JoystickView::KnobOffset() const {
    const auto* k = knob.Get();
    return k ? Engine::Vector2(k->localPosition().x, k->localPosition().y) : Engine::Vector2(0, 0);
}

void JoystickView::LateUpdate() {
    Engine::RectTransform* base = ring.Get();
    Engine::RectTransform* area = GetComponent<Engine::RectTransform>();
    if (!base || !area) return;
    SwipeManager* swipe = SwipeManager::Instance();
    const bool valid = swipe && swipe->IsSwipeValid();
    const bool finger = valid && QV::InputManager::IsMoreThanSingleTap();
    // A finger takes precedence, so keys held during a drag don't pull the ring to the corner.
    const bool keys = valid && !finger && swipe->KeyStick() != Engine::Vector2(0, 0);
    const bool steering = finger || keys;
    if (base->gameObject()->activeSelf() != steering) base->gameObject()->SetActive(steering);
    if (!steering) return;

    Engine::Vector2 anchor, toward;
    if (keys) {
        // No finger to sit under: the stick stands in a corner, clear of the player at the start.
        const Engine::Rect r = area->rect();
        // A rectangle of 1000 by 600 centred on its pivot starts at (-500, -300), so the default
        // place gives (-370, -150).
        anchor = {r.x + r.width * keyboardPlace.x, r.y + r.height * keyboardPlace.y};
        toward = anchor + swipe->KeyStick() * radius;
    } else {
        // If either screen point can't be converted, the frame ends early and the stick stays
        // where it was.
        auto* canvas = GetComponentInParent<Engine::Canvas>();
        Engine::Camera* camera = canvas ? canvas->rootCanvas()->eventCamera() : nullptr;
        // The drag steers from the point that trails the finger, so the ring sits there.
        if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(area, swipe->PrevTapPoint(), camera, anchor) ||
            !Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(area, QV::InputManager::FirstPosition(),
                                                                               camera, toward))
            return;
    }
    base->SetLocalPosition({anchor.x, anchor.y, 0});
    if (Engine::RectTransform* k = knob.Get()) {
        Engine::Vector2 d = toward - anchor;
        const float length = glm::length(d);
        // With radius 70, an offset of (120, 160) has length 200 and shrinks by 0.35 to (42, 56),
        // which is 70 long. Shorter offsets stay as they are.
        if (length > radius && length > 0) d *= radius / length;
        k->SetLocalPosition({d.x, d.y, 0});
    }
}

}  // namespace Tarn
