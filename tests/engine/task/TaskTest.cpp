/*
 * Tests coroutine tasks on a Runtime that is stepped by hand, so waits are measured in frames and
 * not in real time. A coroutine suspends at a wait and goes on during a later step, which the
 * tests observe through recorded frame numbers and flags. The last test needs no steps: a
 * completion source and observables settle their tasks directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/task/Task.h"

using namespace Engine;

namespace {
// Records the frame number before the waits and after each one. The vector is reached by pointer,
// so it has to outlive the task.
Task<int> AddLater(int a, int b, std::vector<long>* frames) {
    frames->push_back(Time::frameCount());
    co_await NextFrame();
    frames->push_back(Time::frameCount());
    co_await Delay(0.5f);
    frames->push_back(Time::frameCount());
    co_return a + b;
}

Task<> Chain(int* out, std::vector<long>* frames) {
    *out = co_await AddLater(2, 3, frames);
}

Task<> Cancellable(CancellationToken token, bool* reachedEnd) {
    co_await Delay(10.f, false, token);
    *reachedEnd = true;
}
}  // namespace

TEST(TaskTest, CoroutinesResumeOnLaterFrames) {
    Runtime rt;
    rt.StartFirstScene("Test");
    rt.Step(1 / 60.f);
    std::vector<long> frames;
    int result = 0;
    Task<> t = Chain(&result, &frames);
    EXPECT_FALSE(t.IsCompleted());
    rt.StepFrames(40);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(result, 5);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1], frames[0] + 1);
    // Half a second at 60 frames per second is 30 frames. With the one frame before it, the 40
    // steps are enough.
    EXPECT_EQ(frames[2], frames[1] + 30);
}

TEST(TaskTest, CancellationEndsTheWaitWithCanceled) {
    Runtime rt;
    rt.StartFirstScene("Test");
    CancellationTokenSource cts;
    bool end = false;
    Task<> t = Cancellable(cts.Token(), &end);
    rt.StepFrames(3);
    cts.Cancel();
    EXPECT_TRUE(t.IsCanceled());
    // 700 frames are about 11.7 seconds, longer than the 10-second delay, so a wait that survived
    // the cancellation would have set the flag.
    rt.StepFrames(700);
    EXPECT_FALSE(end);
}

TEST(TaskTest, CompletionSourceAndStreamsBecomeTasks) {
    Runtime rt;
    rt.StartFirstScene("Test");
    TaskCompletionSource<std::string> tcs;
    auto t = tcs.GetTask();
    EXPECT_FALSE(t.IsCompleted());
    tcs.TrySetResult(std::string("ok"));
    EXPECT_FALSE(tcs.TrySetResult(std::string("again")));
    EXPECT_EQ(t.Result(), "ok");

    Subject<int> s;
    auto first = ToTask(s.AsObservable());
    s.OnNext(4);
    // The task took the first value, so this one changes nothing.
    s.OnNext(5);
    EXPECT_EQ(first.Result(), 4);

    auto failing = ToTask(Rx::Throw<int>(std::make_exception_ptr(std::runtime_error("boom"))));
    EXPECT_TRUE(failing.IsFaulted());
    EXPECT_THROW(failing.Result(), std::runtime_error);
}
