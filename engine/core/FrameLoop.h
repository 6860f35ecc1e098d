#pragma once
#include <chrono>
#include <functional>
#include <optional>

namespace Engine {

class Runtime;

struct FrameLoopOptions {
    // Real time: each frame steps the wall time since the previous frame began. Otherwise every
    // frame steps `fixedDeltaTime` (headless runs: reproducible to the frame, as fast as it goes).
    bool realTime = true;
    float fixedDeltaTime = 1.f / 60.f;
    // A longer gap (a stall: window dragged, debugger, slow load) counts as this much time.
    float maxDeltaTime = 0.1f;
    // Whether a real-time loop waits out the rest of the frame to keep to
    // Application::targetFrameRate(). A host that calls RunOneFrame from its own paced callback
    // (the browser's animation frames) leaves this off.
    bool waitForTargetFrameRate = true;
    long maxFrames = -1;        // stop after this many frames; -1: no limit
    double maxSeconds = -1;     // stop once this much time has been stepped; negative: no limit
};

// The frame loop of every program: the game, the demos and the window. One pacing rule for all:
// the step is the real time since the previous frame began (the first frame, and a clock that
// stood still, count as one 60th of a second), clamped to maxDeltaTime after a stall; with a target
// frame rate the loop then waits until the frame's share of a second has passed. Run() loops until
// the runtime quits or a limit or hook ends it; RunOneFrame() is one iteration, for a host loop.
class FrameLoop {
public:
    explicit FrameLoop(Runtime& rt, FrameLoopOptions options = {});

    // Before each frame (events are pumped here); false ends the loop before the frame.
    std::function<bool()> beforeFrame;
    // Replaces the paced step for a frame (a recorded run's own timing); none ends the loop.
    std::function<std::optional<float>()> deltaTimeSource;
    // After each frame; false ends the loop.
    std::function<bool()> afterFrame;

    // One frame unless the loop has ended; false once it has (then and ever after).
    bool RunOneFrame();
    // Frames until the loop ends; returns how many it ran.
    long Run();

    bool ended() const { return ended_; }
    long frames() const { return frames_; }
    double steppedSeconds() const { return stepped_; }
    // The step the pacing rule gives for a frame beginning now (exposed for tests of the rule).
    static float PacedDeltaTime(double secondsSincePreviousFrame, bool firstFrame, float maxDeltaTime);

private:
    using Clock = std::chrono::steady_clock;
    bool LimitReached() const;

    Runtime& rt_;
    FrameLoopOptions options_;
    Clock::time_point previousStart_{};
    long frames_ = 0;
    double stepped_ = 0;
    bool ended_ = false;
};

}  // namespace Engine
