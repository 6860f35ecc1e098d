#include "game/ui/JoystickView.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"
#include "framework/core/InputManager.h"
#include "game/stage/SwipeManager.h"

namespace Tarn {

bool JoystickView::IsShown() const {
    const auto* r = ring.Get();
    return r && r->gameObject()->activeSelf();
}

void JoystickView::LateUpdate() {
    Engine::RectTransform* base = ring.Get();
    Engine::RectTransform* area = GetComponent<Engine::RectTransform>();
    if (!base || !area) return;
    SwipeManager* swipe = SwipeManager::Instance();
    const bool steering = swipe && swipe->IsSwipeValid() && QV::InputManager::IsMoreThanSingleTap();
    if (base->gameObject()->activeSelf() != steering) base->gameObject()->SetActive(steering);
    if (!steering) return;

    auto* canvas = GetComponentInParent<Engine::Canvas>();
    Engine::Camera* camera = canvas ? canvas->rootCanvas()->eventCamera() : nullptr;
    Engine::Vector2 anchor, finger;
    // The drag steers from the point that trails the finger, so the ring sits there.
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(area, swipe->PrevTapPoint(), camera, anchor) ||
        !Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(area, QV::InputManager::FirstPosition(), camera,
                                                                           finger))
        return;
    base->SetLocalPosition({anchor.x, anchor.y, 0});
    if (Engine::RectTransform* k = knob.Get()) {
        Engine::Vector2 d = finger - anchor;
        const float length = glm::length(d);
        if (length > radius && length > 0) d *= radius / length;
        k->SetLocalPosition({d.x, d.y, 0});
    }
}

}  // namespace Tarn
