#pragma once
#include <functional>

#include "tarn/engine/core/Bounds.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/rx/Disposable.h"

namespace Tarn {

// Small transform helpers: opposite directions, one-component setters and linear moves.
struct TransformExtension {
    // These three negate the transform's own axes, so the result turns with the object and isn't a
    // fixed world direction.
    static Engine::Vector3 GetLeft(const Engine::Transform& t) { return -t.right(); }
    static Engine::Vector3 GetDown(const Engine::Transform& t) { return -t.up(); }
    static Engine::Vector3 GetBack(const Engine::Transform& t) { return -t.forward(); }

    // World space: the value is where the object ends up, whatever its parent's position.
    static void SetPositionX(Engine::Transform& t, float v) { auto p = t.position(); p.x = v; t.SetPosition(p); }
    static void SetPositionY(Engine::Transform& t, float v) { auto p = t.position(); p.y = v; t.SetPosition(p); }
    static void SetPositionZ(Engine::Transform& t, float v) { auto p = t.position(); p.z = v; t.SetPosition(p); }
    // Relative to the parent: under an unrotated, unscaled parent at x = 5, a value of 2 puts the
    // object at world x = 7.
    static void SetLocalPositionX(Engine::Transform& t, float v) { auto p = t.localPosition(); p.x = v; t.SetLocalPosition(p); }
    static void SetLocalPositionY(Engine::Transform& t, float v) { auto p = t.localPosition(); p.y = v; t.SetLocalPosition(p); }
    static void SetLocalPositionZ(Engine::Transform& t, float v) { auto p = t.localPosition(); p.z = v; t.SetLocalPosition(p); }
    static void SetLocalScaleX(Engine::Transform& t, float v) { auto s = t.localScale(); s.x = v; t.SetLocalScale(s); }
    static void SetLocalScaleY(Engine::Transform& t, float v) { auto s = t.localScale(); s.y = v; t.SetLocalScale(s); }
    static void SetLocalScaleZ(Engine::Transform& t, float v) { auto s = t.localScale(); s.z = v; t.SetLocalScale(s); }
    // The other two angles are whatever the transform reports at that moment. Several angle
    // triples can describe one rotation, so setting one axis after another builds on the reported
    // triple, not necessarily on the numbers set earlier.
    static void SetEularAnglesX(Engine::Transform& t, float v) { auto e = t.eulerAngles(); e.x = v; t.SetEulerAngles(e); }
    static void SetEularAnglesY(Engine::Transform& t, float v) { auto e = t.eulerAngles(); e.y = v; t.SetEulerAngles(e); }
    static void SetEularAnglesZ(Engine::Transform& t, float v) { auto e = t.eulerAngles(); e.z = v; t.SetEulerAngles(e); }
    static void SetLocalEularAnglesX(Engine::Transform& t, float v) { auto e = t.localEulerAngles(); e.x = v; t.SetLocalEulerAngles(e); }
    static void SetLocalEularAnglesY(Engine::Transform& t, float v) { auto e = t.localEulerAngles(); e.y = v; t.SetLocalEulerAngles(e); }
    static void SetLocalEularAnglesZ(Engine::Transform& t, float v) { auto e = t.localEulerAngles(); e.z = v; t.SetLocalEulerAngles(e); }

    // Moves the world position from where it is now toward `target`'s current position over
    // `duration` seconds, ending exactly there, then calls `onComplete`. The move ends early,
    // without the call, when it is disposed or either transform is destroyed.
    static Engine::Disposable MoveTo(Engine::Transform& t, Engine::Transform& target, float duration,
                                     std::function<void()> onComplete = {});
    // Like MoveTo but with a fixed world point, taken when the call is made. A `duration` that
    // isn't positive jumps there and calls `onComplete` before returning.
    static Engine::Disposable MoveToPosition(Engine::Transform& t, const Engine::Vector3& position, float duration,
                                             std::function<void()> onComplete = {});
    // The same in the parent's space: from (0, 0, 0) to (0, 2, 0) over 0.5 seconds, the object is
    // at (0, 1, 0) after 0.25.
    static Engine::Disposable MoveToLocalPosition(Engine::Transform& t, const Engine::Vector3& localPosition,
                                                  float duration, std::function<void()> onCompleted = {});

    // The world box around every mesh drawn under `t`; false (and `out` left) when none is.
    static bool DrawnBounds(const Engine::Transform& t, Engine::Bounds& out);
};

}  // namespace Tarn
