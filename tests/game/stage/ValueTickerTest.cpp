#include <gtest/gtest.h>

#include <cmath>

#include "tarn/game/stage/ValueTicker.h"

using Tarn::ValueTicker;

namespace {
float ShownAfter(float seconds, int fps, float from, float to) {
    float shown = from;
    const int frames = static_cast<int>(std::lround(seconds * fps));
    for (int i = 0; i < frames; ++i) shown = ValueTicker::Step(shown, to, 1.f / static_cast<float>(fps));
    return shown;
}
}  // namespace

// The same share of the gap closes per second at any frame rate: a player at 30 fps and one at
// 120 fps see the same number at the same moment.
TEST(ValueTicker, TheShownValueAtAMomentDoesNotDependOnTheFrameRate) {
    for (float seconds : {0.1f, 0.2f, 0.5f}) {  // whole frames at both rates
        SCOPED_TRACE(seconds);
        const float at30 = ShownAfter(seconds, 30, 0.f, 1.f), at120 = ShownAfter(seconds, 120, 0.f, 1.f);
        EXPECT_NEAR(at30, at120, 1e-4f);
        EXPECT_NEAR(at120, 1.f - std::exp(-6.f * seconds), 1e-4f);
        EXPECT_NEAR(ShownAfter(seconds, 30, 100.f, 40.f), ShownAfter(seconds, 120, 100.f, 40.f), 1e-2f);
    }
    // It lands on the target instead of creeping for ever, and no frame overshoots it.
    EXPECT_EQ(ShownAfter(5.f, 30, 0.f, 1.f), 1.f);
    EXPECT_EQ(ValueTicker::Step(0.99f, 1.f, 1.f), 1.f);
    EXPECT_EQ(ValueTicker::Step(0.5f, 1.f, 0.f), 0.5f);
}
