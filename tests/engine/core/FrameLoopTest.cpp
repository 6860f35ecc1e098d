/*
 * Checks how FrameLoop picks the time step of each frame and what makes it stop. The pacing rule
 * is tested alone as a plain function, then whole loops run with fixed steps, with recorded steps
 * and against the real clock. The hooks record Time::unscaledDeltaTime after each frame, so the
 * tests see the step the runtime really took.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "tarn/engine/core/FrameLoop.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"

using namespace Engine;

namespace {

// The first frame and a clock that did not advance have no usable interval and get 1/60 s.
// Otherwise the interval is used up to the limit: 0.09 stays, 4.0 becomes 0.1. Being first wins
// over the clamp, so 5.0 there still gives 1/60.
TEST(FrameLoop, PacingRuleStepsTheRealTimeSinceThePreviousFrameClampedAfterAStall) {
    struct Case {
        const char* what;
        double since;
        bool first;
        float expected;
    };
    for (const Case& c : {Case{"the first frame", 5.0, true, 1.f / 60.f},
                          Case{"a clock that stood still", 0.0, false, 1.f / 60.f},
                          Case{"a clock that went back", -0.5, false, 1.f / 60.f},
                          Case{"a regular frame", 0.016, false, 0.016f},
                          Case{"a slow frame under the clamp", 0.09, false, 0.09f},
                          Case{"a stall", 4.0, false, 0.1f}}) {
        EXPECT_FLOAT_EQ(FrameLoop::PacedDeltaTime(c.since, c.first, 0.1f), c.expected) << c.what;
    }
}

TEST(FrameLoop, AFixedStepLoopEndsAtItsLimitsOrWhenAHookOrTheRuntimeSaysSo) {
    struct Case {
        const char* what;
        FrameLoopOptions options;
        int beforeFalseAt;  // frame number whose beforeFrame says stop; 0: never
        int quitAt;         // frame after which the game quits; 0: never
        long expectedFrames;
    };
    FrameLoopOptions tenFrames;
    tenFrames.realTime = false;
    tenFrames.maxFrames = 10;
    FrameLoopOptions halfSecond;
    halfSecond.realTime = false;
    halfSecond.fixedDeltaTime = 0.1f;
    // Counted in stepped time: five steps of 0.1 s reach the limit, however quickly they run.
    halfSecond.maxSeconds = 0.5;
    for (const Case& c : {Case{"frame limit", tenFrames, 0, 0, 10}, Case{"time limit", halfSecond, 0, 0, 5},
                          Case{"hook", tenFrames, 4, 0, 3}, Case{"quit", tenFrames, 0, 6, 6}}) {
        SCOPED_TRACE(c.what);
        // A fresh runtime for each case, since the global frame count compared below must start
        // from zero.
        Runtime rt;
        FrameLoop loop(rt, c.options);
        std::vector<float> steps;
        // Runs before the frame is counted, hence the + 1. Saying stop for frame 4 leaves 3
        // completed, and 0 never matches.
        loop.beforeFrame = [&] { return loop.frames() + 1 != c.beforeFalseAt; };
        loop.afterFrame = [&] {
            steps.push_back(Time::unscaledDeltaTime());
            // Here the frame is already counted, so quitting in frame 6 still gives a total of 6.
            if (loop.frames() == c.quitAt) rt.quitRequested = true;
            return true;
        };
        EXPECT_EQ(loop.Run(), c.expectedFrames);
        EXPECT_TRUE(loop.ended());
        EXPECT_FALSE(loop.RunOneFrame()) << "an ended loop stays ended";
        EXPECT_EQ(loop.frames(), c.expectedFrames);
        EXPECT_EQ(Time::frameCount(), c.expectedFrames);
        for (float dt : steps) EXPECT_FLOAT_EQ(dt, c.options.fixedDeltaTime);
    }
}

TEST(FrameLoop, AnOutsideLoopDrivesItOneFrameAtATimeAndARecordedTimingReplacesThePacedStep) {
    Runtime rt;
    FrameLoopOptions options;
    options.waitForTargetFrameRate = false;  // the host paces the frames
    FrameLoop loop(rt, options);
    std::vector<float> recorded = {0.02f, 0.05f, 0.01f};
    std::size_t next = 0;
    // An empty result ends the loop, so the fourth call runs no frame and returns false.
    loop.deltaTimeSource = [&]() -> std::optional<float> {
        if (next == recorded.size()) return std::nullopt;
        return recorded[next++];
    };
    std::vector<float> steps;
    loop.afterFrame = [&] {
        steps.push_back(Time::unscaledDeltaTime());
        return true;
    };
    EXPECT_TRUE(loop.RunOneFrame());
    EXPECT_TRUE(loop.RunOneFrame());
    EXPECT_TRUE(loop.RunOneFrame());
    EXPECT_FALSE(loop.RunOneFrame()) << "the recording has ended";
    EXPECT_EQ(steps, recorded);
    // The recorded steps add up to 0.02 + 0.05 + 0.01; the tolerance allows for float rounding.
    EXPECT_NEAR(loop.steppedSeconds(), 0.08, 1e-6);
}

TEST(FrameLoop, ARealTimeFrameAfterAStallStepsTheClampedTime) {
    Runtime rt;
    FrameLoopOptions options;
    options.maxFrames = 2;
    options.maxDeltaTime = 0.1f;
    FrameLoop loop(rt, options);
    std::vector<float> steps;
    loop.beforeFrame = [&] {
        // The second frame begins well over the clamp after the first.
        if (loop.frames() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        return true;
    };
    loop.afterFrame = [&] {
        steps.push_back(Time::unscaledDeltaTime());
        return true;
    };
    EXPECT_EQ(loop.Run(), 2);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_FLOAT_EQ(steps[0], 1.f / 60.f);
    EXPECT_FLOAT_EQ(steps[1], 0.1f);
}

}  // namespace
