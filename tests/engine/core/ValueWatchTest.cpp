/*
 * Checks value watches and timers by stepping a runtime by hand, so the frame on which each report
 * arrives is known exactly. Subscribers only record what reached them, and the tests compare that
 * record after chosen frames. Destroying the owner component's object must silence what was tied
 * to it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Watch.h"
#include "tarn/engine/rx/FrameClock.h"

using namespace Engine;

namespace {
class Owner : public Component {};
struct Model { int value = 0; };
}  // namespace

TEST(ValueWatchTest, ReportsAtOnceThenEachChangeOncePerFrameAndEndsWithOwner) {
    Runtime rt;
    rt.StartFirstScene("Test");
    auto* owner = GameObject::Create("O")->AddComponent<Owner>();
    int value = 3;
    std::vector<int> seen;
    bool completed = false;
    ObserveEveryValueChanged(owner, [&] { return value; })
        .Subscribe([&](const int& v) { seen.push_back(v); }, {}, [&] { completed = true; });
    // The present value is reported on subscribing, before any frame has run.
    EXPECT_EQ(seen, std::vector<int>{3});
    rt.Step(1 / 60.f);
    value = 4;
    value = 5;  // only the value read on the frame counts
    rt.Step(1 / 60.f);
    rt.Step(1 / 60.f);
    value = 5;
    rt.Step(1 / 60.f);
    // Four frames add a single report: the first sees 3 again, the second sees 5, and the last two
    // see no difference, although 5 was written once more.
    EXPECT_EQ(seen, (std::vector<int>{3, 5}));
    Destroy(owner->gameObject());
    rt.Step(1 / 60.f);
    value = 9;
    rt.Step(1 / 60.f);
    EXPECT_TRUE(completed);
    EXPECT_EQ(seen, (std::vector<int>{3, 5}));
}

TEST(ValueWatchTest, ObjectsCompareByReference) {
    Runtime rt;
    rt.StartFirstScene("Test");
    auto* owner = GameObject::Create("O")->AddComponent<Owner>();
    Model a, b;
    Model* current = &a;
    int reports = 0;
    ObserveEveryValueChanged(owner, [&] { return current; }).Subscribe([&](Model* const&) { ++reports; });
    a.value = 7;  // same object, changed inside: not a change of the watched reference
    rt.Step(1 / 60.f);
    // This one is the report made on subscribing.
    EXPECT_EQ(reports, 1);
    current = &b;
    rt.Step(1 / 60.f);
    EXPECT_EQ(reports, 2);
}

TEST(TimerTest, SecondsFollowTheTimeScaleAndFramesCountFrames) {
    Runtime rt;
    rt.StartFirstScene("Test");
    Time::SetTimeScale(0.5f);
    int fired = 0;
    long firedFrame = -1;
    Rx::Timer(1.0f).Subscribe([&] { ++fired; firedFrame = Time::frameCount(); });
    // Each frame is 1/60 s and counts half, so 119 frames make about 0.992 s of game time and the
    // 120th completes the second.
    rt.StepFrames(119);
    EXPECT_EQ(fired, 0) << "at half speed one second of game time takes two seconds";
    rt.StepFrames(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(firedFrame, 120);
    rt.StepFrames(200);
    EXPECT_EQ(fired, 1) << "one-shot";

    int unscaled = 0;
    // The scale is still 0.5, so 60 frames make only half a second of game time. Firing by then
    // shows that this timer ignores the scale.
    Rx::Timer(1.0f, true).Subscribe([&] { ++unscaled; });
    rt.StepFrames(60);
    EXPECT_EQ(unscaled, 1);

    long start = Time::frameCount();
    long at = -1;
    Rx::TimerFrame(3).Subscribe([&] { at = Time::frameCount(); });
    rt.StepFrames(5);
    EXPECT_EQ(at, start + 3);
}

TEST(TimerTest, TimersAddedToAComponentDropWithIt) {
    Runtime rt;
    rt.StartFirstScene("Test");
    auto* owner = GameObject::Create("O")->AddComponent<Owner>();
    int fired = 0;
    Rx::Timer(0.5f).Subscribe([&] { ++fired; }).AddTo(owner);
    // Ten frames are about 0.17 s, so the timer is still pending when its owner goes. The 60
    // frames after that pass its due time.
    rt.StepFrames(10);
    Destroy(owner->gameObject());
    rt.StepFrames(60);
    EXPECT_EQ(fired, 0);
}
