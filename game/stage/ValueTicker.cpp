/*
 * Computes one easing step from its arguments alone, so the caller keeps the shown value between
 * frames.
 */
#include "tarn/game/stage/ValueTicker.h"

#include <cmath>

namespace Tarn {

float ValueTicker::Step(float shown, float target, float seconds, float rate, float minSpeed) {
    if (!(seconds > 0.f)) return shown;
    const float gap = target - shown;
    const float least = minSpeed * seconds;
    // Landing here keeps the least step below from overshooting.
    if (std::abs(gap) <= least) return target;
    float move = gap * (1.f - std::exp(-rate * seconds));
    if (std::abs(move) < least) move = gap > 0 ? least : -least;
    return shown + move;
}

}  // namespace Tarn
