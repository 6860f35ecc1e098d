#pragma once
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/rx/Disposable.h"

namespace Tarn {

// An object coming up out of the ground to where it belongs, the game's way of saying "this is
// new": it starts `depth` below its resting place and rises to it over `seconds`, going a little
// past it before it settles, on the frame loop.
class RiseIntoPlace {
public:
    // Raises `target` to `rest` (its resting local position); ends exactly at `rest`. The returned
    // subscription stops the rise (leaving the object at rest) and ends with the object.
    static Engine::Disposable Play(Engine::Transform* target, Engine::Vector3 rest, float depth = 1.6f,
                                   float seconds = 0.5f);
    // How far below its rest the object is at `t` (0 … 1), as a share of `depth`: 1 at the start,
    // a little under 0 (above rest) near the end, exactly 0 at 1.
    static float Below(float t);
};

}  // namespace Tarn
