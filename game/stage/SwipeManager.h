#pragma once
#include "tarn/engine/core/Math.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/rx/Subject.h"
#include "tarn/framework/core/SingletonComponent.h"
#include "tarn/game/stage/MoveInfo.h"

namespace Tarn {

// Turns the one finger into one movement record per frame, like a floating joystick: the point
// where the finger went down leaves an anchor behind that follows the finger once it is more than
// prevDistanceMin pixels away, and the drag is the way from the anchor to the finger.
class SwipeManager : public QV::SingletonComponent<SwipeManager> {
public:
    using MoveInfo = Tarn::MoveInfo;

    static constexpr float prevDistanceMin = 50.f;

    // Stores both flags; the first call also starts the per-frame tracking, which then runs for
    // as long as this component lives.
    void Initialize(bool isSpeedNormalized, bool moveWhileTap);
    bool IsInitialized() const { return isInitialized; }

    // While false no records are produced. Turning it off while the player walks sends one
    // standing record first, so nothing keeps walking on the last drag.
    void SetSwipeValid(bool isValid);
    bool IsSwipeValid() const { return isSwipeValid; }

    // One record on every tracked frame (Speed 0 without a touch), except the frame on which the
    // finger is lifted, which goes to the swipe-end stream instead.
    Engine::Observable<MoveInfo> SwipeAsObservable() const { return swipeSubject.AsObservable(); }
    Engine::Observable<Engine::Unit> SwipeEndAsObservable() const { return swipeEndSubject.AsObservable(); }

    // Snaps an angle to the nearest of `devideCount` equal sectors; an exact half goes to the
    // even sector. A count that gives no sector (below 1, or above 360) leaves the angle as it is.
    static float CorrectAngle(float baseDegree, int devideCount);

    // The tracker's state, for tools and tests.
    const Engine::Vector2& TapStartPoint() const { return tapStartPoint; }
    const Engine::Vector2& PrevTapPoint() const { return prevTapPoint; }
    float LastDegree() const { return degree; }
    // The keys' stick of the last tracked frame (unit length, screen y up); zero while a finger
    // steers or no steering key is held.
    const Engine::Vector2& KeyStick() const { return keyStick; }
    bool IsSpeedNormalized() const { return isSpeedNormalized; }
    bool MoveWhileTap() const { return moveWhileTap; }

    template <class V>
    void VisitFields(V& v) {
        v("isSpeedNormalized", isSpeedNormalized);
        v("moveWhileTap", moveWhileTap);
    }

private:
    void CheckSwipe();

    bool isInitialized = false;
    bool isSwipeValid = true;
    bool lastWasMove = false;
    bool tapTracked = false;  // the finger now down was seen going down (or picked up) while swiping
    Engine::Vector2 tapStartPoint{0, 0};
    Engine::Vector2 prevTapPoint{0, 0};
    Engine::Vector2 keyStick{0, 0};
    float degree = 0.f;
    bool isSpeedNormalized = true;
    bool moveWhileTap = true;
    Engine::Subject<MoveInfo> swipeSubject;
    Engine::Subject<Engine::Unit> swipeEndSubject;
};

}  // namespace Tarn
