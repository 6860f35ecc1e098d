/*
 * Checks how a runner gets from the entry point to its treadmill and from when on it counts as
 * active. Initialize takes the starting state and two transforms: in Appear the runner is put on
 * the entry point and walks straight to the place as frames are stepped, in Running it stands on
 * the place at once. On arrival it takes the place's exact position and rotation and stays there.
 * Each test creates its Runtime before any object.
 */
#include <gtest/gtest.h>

#include <string>

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/game/gimmicks/ProducerRegister.h"
#include "tarn/game/gimmicks/RunningPersonController.h"

using namespace Tarn;
using Engine::GameObject;
using Engine::Vector3;

namespace {

constexpr float kFrame = 1.f / 60.f;

RunningPersonController* MakeRunner(float speed) {
    RegisterProducerComponents();
    auto* go = GameObject::Create("Runner");
    std::string error;
    // Built by name from a JSON record, which lets a test choose the speed. The components must be
    // registered by then; an unknown name or another type ends in a null result and a failed
    // expectation.
    auto* runner = dynamic_cast<RunningPersonController*>(Engine::ComponentRegistry::Instance().Create(
        *go, "RunningPersonController", {{"speed", speed}}, error));
    EXPECT_NE(runner, nullptr) << error;
    return runner;
}

TEST(RunningPerson, WalksInAlongTheLineAndCountsOnlyOnItsTreadmill) {
    Engine::Runtime rt;
    auto* entry = GameObject::Create("Entry");
    entry->transform()->SetPosition({1, 0, 0});
    auto* place = GameObject::Create("Place");
    place->transform()->SetPositionAndRotation({1, 0, 3}, Engine::Euler(0, 90, 0));
    RunningPersonController* runner = MakeRunner(1.2f);
    ASSERT_NE(runner, nullptr);
    // Far from both points, so the check after Initialize can only hold if the runner was moved.
    runner->transform()->SetPosition({9, 9, 9});

    runner->Initialize(RunningPersonState::Appear, entry->transform(), place->transform());
    EXPECT_EQ(runner->transform()->position(), Vector3(1, 0, 0)) << "a runner enters at the entry point";
    EXPECT_FALSE(runner->IsActive());

    // 60 frames make one second, so at 1.2 units per second z should be near 1.2 while x stays on
    // the line.
    rt.StepFrames(60, kFrame);
    Vector3 p = runner->transform()->position();
    EXPECT_NEAR(p.z, 1.2f, 0.03f);
    EXPECT_FLOAT_EQ(p.x, 1.f);
    EXPECT_NEAR(glm::dot(runner->transform()->forward(), Vector3(0, 0, 1)), 1.f, 1e-4f) << "faces where it walks";
    EXPECT_FALSE(runner->IsActive()) << "a runner still walking in does not run yet";
    EXPECT_EQ(runner->State(), RunningPersonState::Appear);

    // 3 units at 1.2 per second: within 0.1 of the place after about 2.42 s.
    int frames = 60;
    // The cap of 600 frames ends the loop for a runner that never arrives; the frame count below
    // then fails.
    while (!runner->IsActive() && frames < 600) {
        rt.Step(kFrame);
        ++frames;
    }
    // (3 - 0.1) / 1.2 is 2.417 s, or 145 frames; 145 to 147 leaves room for the frame on which the
    // arrival is noticed.
    EXPECT_NEAR(frames, 146, 1);
    EXPECT_EQ(runner->State(), RunningPersonState::Running);
    EXPECT_EQ(runner->transform()->position(), Vector3(1, 0, 3)) << "set exactly onto its place";
    EXPECT_LT(Engine::Angle(runner->transform()->rotation(), place->transform()->rotation()), 0.01f)
        << "and turned like the place";
    rt.StepFrames(30, kFrame);
    EXPECT_TRUE(runner->IsActive()) << "a runner runs for the rest of the stage";
    EXPECT_EQ(runner->transform()->position(), Vector3(1, 0, 3));
}

TEST(RunningPerson, ArrivesInOneFrameWhenItWouldOvershootOrStandsOnItsPlace) {
    struct Case {
        const char* what;
        float speed;
        Vector3 entry;
    };
    // At 500 units per second one frame covers 8.3 units while the place is 2 away, so the step
    // has to stop at the place. In the second case the distance is 0, which leaves no direction to
    // walk or turn to.
    const Case cases[] = {
        {"overshoot within one frame", 500.f, {4, 0, 0}},
        {"entry point on the place", 1.2f, {4, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Runtime rt;
        auto* entry = GameObject::Create("Entry");
        entry->transform()->SetPosition(c.entry);
        auto* place = GameObject::Create("Place");
        place->transform()->SetPosition({4, 0, 2});
        RunningPersonController* runner = MakeRunner(c.speed);
        ASSERT_NE(runner, nullptr);
        runner->Initialize(RunningPersonState::Appear, entry->transform(), place->transform());
        rt.Step(kFrame);
        EXPECT_TRUE(runner->IsActive());
        EXPECT_EQ(runner->transform()->position(), Vector3(4, 0, 2));
    }
}

TEST(RunningPerson, StartedRunningStandsOnItsPlaceAtOnce) {
    Engine::Runtime rt;
    auto* entry = GameObject::Create("Entry");
    auto* place = GameObject::Create("Place");
    place->transform()->SetPosition({2, 0.5f, 1});
    RunningPersonController* runner = MakeRunner(1.2f);
    ASSERT_NE(runner, nullptr);
    runner->Initialize(RunningPersonState::Running, entry->transform(), place->transform());
    // No frame has been stepped yet, so state and position must come from Initialize itself.
    EXPECT_TRUE(runner->IsActive());
    EXPECT_EQ(runner->transform()->position(), Vector3(2, 0.5f, 1));
}

}  // namespace
