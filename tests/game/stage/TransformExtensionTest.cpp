/*
 * Runs transform moves frame by frame through a local Runtime and checks the mover's place and the
 * completion count after each stretch. The counter `done` is shared by the callbacks, so the order
 * of the moves matters.
 */
#include <gtest/gtest.h>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/game/stage/TransformExtension.h"

using namespace Tarn;
using Engine::Vector3;

TEST(TransformExtension, MoveToChasesTheTargetAndStopsWhenItIsGone) {
    Engine::Runtime rt;
    auto* mover = Engine::GameObject::Create("Mover")->transform();
    auto* target = Engine::GameObject::Create("Target")->transform();
    target->SetPosition({10, 0, 0});
    int done = 0;
    // At 60 frames a second, 15 frames are 0.25 s, half of this move, so x is 5 of 10.
    TransformExtension::MoveTo(*mover, *target, 0.5f, [&] { ++done; });
    rt.StepFrames(15);
    EXPECT_NEAR(mover->position().x, 5, 1e-4) << "linear from the start";
    target->SetPosition({10, 0, 4});
    rt.StepFrames(15);
    EXPECT_EQ(mover->position(), Vector3(10, 0, 4)) << "ends exactly on where the target is now";
    EXPECT_EQ(done, 1);

    TransformExtension::MoveTo(*mover, *target, 1.f, [&] { ++done; });
    rt.StepFrames(10);
    Engine::Destroy(target->gameObject());
    rt.StepFrames(60);
    EXPECT_EQ(done, 1) << "a destroyed target ends the move without completing it";

    // Zero duration lands and calls back inside the call, so no frame is stepped before the
    // checks.
    TransformExtension::MoveToLocalPosition(*mover, {1, 2, 3}, 0.f, [&] { ++done; });
    EXPECT_EQ(mover->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(done, 2);
    auto move = TransformExtension::MoveToPosition(*mover, {0, 0, 0}, 1.f);
    rt.StepFrames(30);
    move.Dispose();
    rt.StepFrames(60);
    EXPECT_NEAR(mover->position().x, 0.5f, 1e-4) << "a disposed move stops where it was";
}
