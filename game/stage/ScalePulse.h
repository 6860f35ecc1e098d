#pragma once
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/rx/Disposable.h"

namespace Tarn {

// A short bounce of an object's scale, the game's way of saying "this just changed": the scale
// swells to `peak` times its resting size and settles back over `seconds`, on the frame loop.
class ScalePulse {
public:
    // Pulses `target` around `rest` (its resting local scale); ends exactly at `rest`. The
    // returned subscription stops the pulse (leaving the scale at rest) and ends with the object.
    static Engine::Disposable Play(Engine::Transform* target, Engine::Vector3 rest, float peak = 1.25f,
                                   float seconds = 0.35f);
    // The scale factor at `t` (0 … 1) of a pulse: up to `peak` in the first third, back to 1 after.
    static float At(float t, float peak);
};

}  // namespace Tarn
