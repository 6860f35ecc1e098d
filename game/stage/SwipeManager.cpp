#include "tarn/game/stage/SwipeManager.h"

#include <cmath>

#include "tarn/engine/core/Time.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/framework/core/InputManager.h"

namespace Tarn {

using Engine::Vector2;
using QV::InputManager;

namespace {
// The arrows and WASD as a stick pushed all the way (screen x right, y up); zero when none is held.
Vector2 KeyboardStick() {
    using Engine::Input;
    using K = Engine::KeyCode;
    Vector2 d{0, 0};
    // Opposite keys cancel out, while right and up together give (1, 1), which the caller shortens
    // to unit length.
    if (Input::GetKey(K::RightArrow) || Input::GetKey(K::D)) d.x += 1.f;
    if (Input::GetKey(K::LeftArrow) || Input::GetKey(K::A)) d.x -= 1.f;
    if (Input::GetKey(K::UpArrow) || Input::GetKey(K::W)) d.y += 1.f;
    if (Input::GetKey(K::DownArrow) || Input::GetKey(K::S)) d.y -= 1.f;
    return d;
}
}  // namespace

void SwipeManager::Initialize(bool speedNormalized, bool whileTap) {
    // The flags are stored before the guard, so a later call can change the mode without adding a
    // second subscription.
    isSpeedNormalized = speedNormalized;
    moveWhileTap = whileTap;
    if (isInitialized) return;
    isInitialized = true;
    Engine::Rx::EveryUpdate()
        .Subscribe([this] {
            if (isSwipeValid) CheckSwipe();
        })
        .AddTo(this);
}

void SwipeManager::CheckSwipe() {
    // A finger that went down while swiping was off (between two stages) starts its drag where it
    // is now; measured from an old touch, it would steer the player one way for as long as it stays down.
    if (InputManager::IsBeganSingleTap() || (!tapTracked && InputManager::IsMoreThanSingleTap())) {
        tapStartPoint = InputManager::IsBeganSingleTap() ? InputManager::SinglePosition() : InputManager::FirstPosition();
        prevTapPoint = tapStartPoint;
    }
    tapTracked = InputManager::IsMoreThanSingleTap() && !InputManager::IsEndSingleTap();

    float speed = 0.f;
    float xDirection = 0.f;
    if (InputManager::IsMoreThanSingleTap()) {
        const Vector2 p = InputManager::FirstPosition();
        Vector2 d = p - prevTapPoint;
        if (isSpeedNormalized) {
            const float len = glm::length(d);
            d = len > 0.f ? d / len : Vector2(0, 0);
        }
        speed = glm::length(d) * Engine::Time::deltaTime();
        if (speed > 0.f) xDirection = d.x > 0.f ? 1.f : -1.f;

        const Vector2 fromStart = p - tapStartPoint;
        if (glm::dot(fromStart, fromStart) >= 9.9999994e-11f) {
            degree = std::atan2(p.y - prevTapPoint.y, p.x - prevTapPoint.x) * 57.29578f;
        }

        if (moveWhileTap) {
            if (glm::length(p - prevTapPoint) > prevDistanceMin) prevTapPoint += (p - prevTapPoint) * 0.5f;
        } else {
            prevTapPoint = p;
        }
    }

    lastWasMove = false;
    keyStick = Vector2(0, 0);
    // Without a finger the keyboard drives the same stick, held at the anchor's slack.
    if (!InputManager::IsMoreThanSingleTap()) {
        const Vector2 keys = KeyboardStick();
        if (keys != Vector2(0, 0)) {
            keyStick = glm::normalize(keys);
            const Vector2 d = glm::normalize(keys) * (isSpeedNormalized ? 1.f : prevDistanceMin);
            speed = glm::length(d) * Engine::Time::deltaTime();
            xDirection = d.x > 0.f ? 1.f : d.x < 0.f ? -1.f : 0.f;
            degree = std::atan2(d.y, d.x) * 57.29578f;
        }
    }

    if (InputManager::IsEndSingleTap()) {
        swipeEndSubject.OnNext(Engine::Unit{});
    } else {
        lastWasMove = speed > 0.f;
        swipeSubject.OnNext(MoveInfo(degree, xDirection, speed));
    }
}

void SwipeManager::SetSwipeValid(bool isValid) {
    if (!isValid) keyStick = Vector2(0, 0);
    if (isValid != isSwipeValid) tapTracked = false;
    if (isSwipeValid && !isValid && lastWasMove) swipeSubject.OnNext(MoveInfo(degree, 0.f, 0.f));
    lastWasMove = false;
    isSwipeValid = isValid;
}

float SwipeManager::CorrectAngle(float baseDegree, int devideCount) {
    if (devideCount < 1) return baseDegree;
    // The step is in whole degrees: 8 sectors give 45, so 100 becomes 90, and 112.5, exactly 2.5
    // steps, also becomes 90.
    const int step = 360 / devideCount;
    if (step == 0) return baseDegree;
    const float s = static_cast<float>(step);
    // rint rounds halves to the even neighbour under the default rounding mode.
    return std::rint(baseDegree / s) * s;
}

}  // namespace Tarn
