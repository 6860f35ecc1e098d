#pragma once
#include "tarn/engine/core/Math.h"

namespace QV {

// Touch queries over the engine's touch list, in the order the touches began (touch 0 is the
// oldest finger still down).
class InputManager {
public:
    // Touch 0 went down this frame.
    static bool IsBeganSingleTap();
    // Touch 0 was lifted this frame; a touch the platform cancelled does not count.
    static bool IsEndSingleTap();
    // Where touch 0 is while it is the only one; (0, 0) otherwise.
    static Engine::Vector2 SinglePosition();
    // Where touch 0 is while any touch exists; (0, 0) otherwise.
    static Engine::Vector2 FirstPosition();
    // Distance between the two fingers while exactly two are down; 0 otherwise.
    static float DoubleDistance();
    static bool IsSingleTap();
    static bool IsMoreThanSingleTap();
    static bool IsDoubleTap();
    static bool IsMultiTap();
};

}  // namespace QV
