#include "game/stage/SwipeManager.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/rx/FrameClock.h"
#include "framework/core/InputManager.h"

namespace Tarn {

using Engine::Vector2;
using QV::InputManager;

void SwipeManager::Initialize(bool speedNormalized, bool whileTap) {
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
    if (InputManager::IsBeganSingleTap()) {
        tapStartPoint = InputManager::SinglePosition();
        prevTapPoint = tapStartPoint;
    }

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
    if (InputManager::IsEndSingleTap()) {
        swipeEndSubject.OnNext(Engine::Unit{});
    } else {
        lastWasMove = speed > 0.f;
        swipeSubject.OnNext(MoveInfo(degree, xDirection, speed));
    }
}

void SwipeManager::SetSwipeValid(bool isValid) {
    if (isSwipeValid && !isValid && lastWasMove) swipeSubject.OnNext(MoveInfo(degree, 0.f, 0.f));
    lastWasMove = false;
    isSwipeValid = isValid;
}

float SwipeManager::CorrectAngle(float baseDegree, int devideCount) {
    if (devideCount < 1) return baseDegree;
    const int step = 360 / devideCount;
    if (step == 0) return baseDegree;
    const float s = static_cast<float>(step);
    // rint rounds halves to the even neighbour under the default rounding mode.
    return std::rint(baseDegree / s) * s;
}

}  // namespace Tarn
