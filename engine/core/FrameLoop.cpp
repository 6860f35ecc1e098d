/*
 * Runs the frame cycle: check the limits, ask beforeFrame, choose a step, advance the runtime,
 * perhaps sleep, then ask afterFrame. Whatever stops the loop sets ended_, which stays set, so
 * later calls do nothing. Run only repeats RunOneFrame.
 */
#include "tarn/engine/core/FrameLoop.h"

#include <algorithm>
#include <thread>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"

namespace Engine {

namespace {
constexpr float kRegularFrame = 1.f / 60.f;
}

FrameLoop::FrameLoop(Runtime& rt, FrameLoopOptions options) : rt_(rt), options_(options) {}

float FrameLoop::PacedDeltaTime(double secondsSincePreviousFrame, bool firstFrame, float maxDeltaTime) {
    if (firstFrame || secondsSincePreviousFrame <= 0) return kRegularFrame;
    // With a maximum of 0.1, a 2.5 second stall steps 0.1 and a 0.02 second gap steps 0.02.
    return static_cast<float>(std::min<double>(secondsSincePreviousFrame, maxDeltaTime));
}

bool FrameLoop::LimitReached() const {
    if (rt_.quitRequested) return true;
    if (options_.maxFrames >= 0 && frames_ >= options_.maxFrames) return true;
    // The slack absorbs rounding in the summed steps, which could otherwise cost one extra frame.
    return options_.maxSeconds >= 0 && stepped_ + 1e-9 >= options_.maxSeconds;
}

bool FrameLoop::RunOneFrame() {
    // The order matters: beforeFrame is not called once the loop has ended or reached a limit.
    if (ended_ || LimitReached() || (beforeFrame && !beforeFrame())) {
        ended_ = true;
        return false;
    }
    const auto start = Clock::now();
    float dt = options_.fixedDeltaTime;
    if (options_.realTime)
        dt = PacedDeltaTime(std::chrono::duration<double>(start - previousStart_).count(), frames_ == 0,
                            options_.maxDeltaTime);
    previousStart_ = start;
    if (deltaTimeSource) {
        std::optional<float> given = deltaTimeSource();
        if (!given) {
            ended_ = true;
            return false;
        }
        dt = *given;
    }
    rt_.Step(dt);
    ++frames_;
    stepped_ += dt;
    if (options_.realTime && options_.waitForTargetFrameRate) {
        // Without vsync, keep to the target frame rate rather than spinning.
        if (int fps = Application::targetFrameRate(); fps > 0) {
            auto budget = std::chrono::duration<double>(1.0 / fps);
            auto spent = Clock::now() - start;
            // At 60 fps the budget is about 16.7 ms, so a frame that took 10 ms sleeps about 6.7.
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    }
    if (afterFrame && !afterFrame()) ended_ = true;
    return !ended_;
}

long FrameLoop::Run() {
    long before = frames_;
    while (RunOneFrame()) {
    }
    // Counted from frames_, so a frame whose afterFrame ended the loop is included.
    return frames_ - before;
}

}  // namespace Engine
