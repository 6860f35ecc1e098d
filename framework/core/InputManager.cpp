#include "tarn/framework/core/InputManager.h"

#include "tarn/engine/input/Input.h"

namespace QV {

using Engine::Input;
using Engine::TouchPhase;

// Other fingers may be down as well; just the phase of touch 0 matters.
bool InputManager::IsBeganSingleTap() {
    return Input::touchCount() >= 1 && Input::GetTouch(0).phase == TouchPhase::Began;
}

bool InputManager::IsEndSingleTap() {
    return Input::touchCount() >= 1 && Input::GetTouch(0).phase == TouchPhase::Ended;
}

// A second finger turns the result into (0, 0), unlike FirstPosition, which goes on following
// touch 0.
Engine::Vector2 InputManager::SinglePosition() {
    return Input::touchCount() == 1 ? Input::GetTouch(0).position : Engine::Vector2(0, 0);
}

Engine::Vector2 InputManager::FirstPosition() {
    return Input::touchCount() >= 1 ? Input::GetTouch(0).position : Engine::Vector2(0, 0);
}

// Fingers at (0, 0) and (3, 4) give 5.
float InputManager::DoubleDistance() {
    if (Input::touchCount() != 2) return 0.f;
    return glm::length(Input::GetTouch(1).position - Input::GetTouch(0).position);
}

bool InputManager::IsSingleTap() { return Input::touchCount() == 1; }
bool InputManager::IsMoreThanSingleTap() { return Input::touchCount() >= 1; }
bool InputManager::IsDoubleTap() { return Input::touchCount() == 2; }
bool InputManager::IsMultiTap() { return Input::touchCount() > 1; }

}  // namespace QV
