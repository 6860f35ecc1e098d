/*
 * Drives the swipe manager with scripted touches and keys, and checks frame by frame what it
 * publishes. SwipeRig joins a runtime, a manager and an input script, and its Run steps the frames
 * while the stream callbacks file each record and release under the current frame. A test writes
 * its script first, runs the frames and then looks at them by script frame number. The later tests
 * cover the angle snapping, the ground vector of a record, the touch queries of InputManager and
 * steering by keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/input/ScriptedInput.h"
#include "tarn/framework/core/InputManager.h"
#include "tarn/game/stage/SwipeManager.h"

using namespace Tarn;
using Engine::Vector2;

namespace {

// Also the speed expected of a normalised record, which equals the frame time however far the
// finger is from the anchor.
constexpr float kDt = 1.f / 60.f;

// A swipe manager driven by a touch script. Frame n of the script is step n; each step records
// what the two streams published and where the anchor stands afterwards.
struct SwipeRig {
    // An empty record means the step published none, which differs from a record of speed zero.
    // Should a step publish several, the last one stays here while the rig's total counts them
    // all.
    struct Frame {
        std::optional<MoveInfo> record;
        int ends = 0;
        Vector2 anchor;
    };

    // Members are initialised in this order, so the runtime exists before the object and the
    // script are created, and it outlives them.
    Engine::Runtime rt;
    SwipeManager* swipe = Engine::GameObject::Create("Swipe")->AddComponent<SwipeManager>();
    std::shared_ptr<Engine::ScriptedInput> script = Engine::ScriptedInput::Create();
    // The blank entry at index 0 stands for the time before the first step and makes index and
    // script frame agree.
    std::vector<Frame> frames{Frame{}};  // frames[n] is script frame n
    int records = 0, ends = 0;

    // The callbacks capture this and write to the newest frame, so a rig must stay where it was
    // built and not be copied or moved.
    explicit SwipeRig(bool normalized = true, bool whileTap = true) {
        swipe->Initialize(normalized, whileTap);
        swipe->SwipeAsObservable().Subscribe([this](const MoveInfo& m) {
            frames.back().record = m;
            ++records;
        });
        swipe->SwipeEndAsObservable().Subscribe([this] {
            ++frames.back().ends;
            ++ends;
        });
    }
    void Run(int count) {
        // The first Run starts the script, so touches and keys are added before it. A later Run
        // goes on with the next frame.
        if (frames.size() == 1) script->Start();
        for (int i = 0; i < count; ++i) {
            // The entry has to be added before the step, since the callbacks fire during the step
            // and write to the last entry. The anchor is read afterwards, when the manager has
            // finished with the frame.
            frames.emplace_back();
            rt.Step(kDt);
            frames.back().anchor = swipe->PrevTapPoint();
        }
    }
};

}  // namespace

TEST(SwipeManager, RestingFingerAndShortDragLeaveTheAnchorWhereItWas) {
    SwipeRig r;
    r.script->Down(1, {400, 300}).Move(4, {430, 300});
    r.Run(6);
    for (int f = 1; f <= 3; ++f) {
        // An ASSERT, because reading an empty optional below would be undefined.
        ASSERT_TRUE(r.frames[f].record) << f;
        EXPECT_EQ(r.frames[f].record->Speed(), 0.f) << "a finger resting where it went down does not move";
        EXPECT_EQ(r.frames[f].record->XDirection(), 0.f);
        EXPECT_FALSE(r.frames[f].record->IsMove());
    }
    for (int f = 4; f <= 6; ++f) {
        const MoveInfo& m = *r.frames[f].record;
        EXPECT_NEAR(m.Speed(), kDt, 1e-6) << "normalised: the frame time while away from the anchor";
        EXPECT_NEAR(m.Degree(), 0.f, 1e-4);
        EXPECT_EQ(m.XDirection(), 1.f);
        EXPECT_EQ(r.frames[f].anchor, Vector2(400, 300)) << "30 pixels is within the follow distance";
    }
    EXPECT_EQ(r.swipe->TapStartPoint(), Vector2(400, 300));
    EXPECT_EQ(r.ends, 0);
}

TEST(SwipeManager, AFarFingerDrawsTheAnchorHalfWayEachFrameUntilWithinFifty) {
    SwipeRig r;
    r.script->Down(1, {400, 300}).Move(2, {400, 500});
    r.Run(5);
    // The finger jumps to y = 500 with the anchor at 300. The gap of 200 halves to put the anchor
    // at 400, the gap of 100 halves to put it at 450, and a gap of exactly 50 is no longer
    // followed. The pull starts in the same frame as the jump.
    const float expected[] = {300, 300, 400, 450, 450, 450};  // anchor y after frames 0..5
    for (int f = 2; f <= 5; ++f) {
        EXPECT_EQ(r.frames[f].anchor, Vector2(400, expected[f])) << f;
        EXPECT_NEAR(r.frames[f].record->Degree(), 90.f, 1e-4) << "walking toward +z all the while";
        EXPECT_NEAR(r.frames[f].record->Speed(), kDt, 1e-6);
        EXPECT_EQ(r.frames[f].record->XDirection(), -1.f) << "no x component counts as left";
    }
}

TEST(SwipeManager, ReleasingGivesOnlyTheEndThenARecordOfSpeedZero) {
    SwipeRig r;
    // The finger moves 100 pixels right in frame 2 and lifts in frame 4, so frame 3 is the last
    // with a moving record.
    r.script->Down(1, {400, 300}).Move(2, {500, 300}).Up(4);
    r.Run(6);
    EXPECT_TRUE(r.frames[3].record && r.frames[3].record->IsMove());
    EXPECT_FALSE(r.frames[4].record) << "the frame of the release publishes no record";
    EXPECT_EQ(r.frames[4].ends, 1);
    ASSERT_TRUE(r.frames[5].record);
    EXPECT_EQ(r.frames[5].record->Speed(), 0.f);
    // Direction and speed are separate: the drag pointed right, 0 degrees, and stays so while the
    // speed falls to zero.
    EXPECT_NEAR(r.frames[5].record->Degree(), 0.f, 1e-4) << "the last direction is kept";
    EXPECT_TRUE(r.frames[6].record) << "frames without a touch publish records too";
    EXPECT_EQ(r.ends, 1);
}

TEST(SwipeManager, DirectionOutlivesTheTouchAndACancelIsNoRelease) {
    SwipeRig r;
    // The drag points straight up, 90 degrees, before the cancel. The new touch lands elsewhere in
    // frame 5 and rests, so a degree of 90 in frame 6 can only come from the old drag.
    r.script->Down(1, {400, 300}).Move(2, {400, 400}).Cancel(3).Down(5, {100, 100});
    r.Run(6);
    EXPECT_TRUE(r.frames[3].record) << "a cancelled touch is not a lifted finger";
    EXPECT_EQ(r.ends, 0);
    ASSERT_TRUE(r.frames[6].record);
    EXPECT_EQ(r.frames[6].record->Speed(), 0.f);
    EXPECT_NEAR(r.frames[6].record->Degree(), 90.f, 1e-4) << "a new touch that has not moved keeps the old direction";
    // The anchor starts afresh at the new touch and isn't pulled over from the old one.
    EXPECT_EQ(r.frames[6].anchor, Vector2(100, 100));
}

TEST(SwipeManager, FlagsChangeSpeedAndAnchorAndValidityStopsRecords) {
    {
        SwipeRig raw(false, true);
        raw.script->Down(1, {400, 300}).Move(2, {430, 340});
        raw.Run(2);
        // The drag is 30 by 40 pixels, so its length is 50 and the speed 50 / 60, about 0.83.
        EXPECT_NEAR(raw.frames[2].record->Speed(), 50.f * kDt, 1e-4) << "unnormalised: pixels times frame time";
    }
    {
        SwipeRig fixed(true, false);
        fixed.script->Down(1, {400, 300}).Move(2, {430, 300});
        fixed.Run(3);
        EXPECT_NEAR(fixed.frames[2].record->Speed(), kDt, 1e-6);
        EXPECT_EQ(fixed.frames[2].anchor, Vector2(430, 300)) << "without moveWhileTap the anchor is the finger";
        // The anchor caught up with the finger in frame 2, so in frame 3 the distance is zero and
        // a finger held away from its start no longer moves the player.
        EXPECT_EQ(fixed.frames[3].record->Speed(), 0.f);
    }
    {
        SwipeRig off;
        off.swipe->SetSwipeValid(false);
        off.script->Down(1, {400, 300}).Move(2, {500, 300}).Up(3);
        // The whole touch, its release included, falls in the time when swiping is off, so neither
        // stream may fire.
        off.Run(4);
        EXPECT_EQ(off.records, 0);
        EXPECT_EQ(off.ends, 0);
        off.swipe->SetSwipeValid(true);
        off.Run(1);
        // Records resume on the first step after swiping is turned on, and none are delivered late
        // for the frames in between.
        EXPECT_EQ(off.records, 1);
    }
}

// A finger already down when steering turns on (pressed during the stage's start, or while a slow
// first frame held the tracker back) is taken up where it is then: the drag points from there,
// not from a stale anchor that the finger drew half way toward itself from the screen's corner.
TEST(SwipeManager, AFingerDownBeforeSteeringTurnsOnSteersFromWhereItIsThen) {
    SwipeRig r;
    r.swipe->SetSwipeValid(false);
    // The finger goes down in frame 1, while steering is off, and rests until frame 4. Its move
    // there is about 40 pixels long, short enough to leave the anchor in place.
    r.script->Down(1, {600, 1200}).Move(3, {600, 1200}).Move(4, {620, 1165});
    r.Run(2);
    r.swipe->SetSwipeValid(true);
    r.Run(4);
    EXPECT_EQ(r.swipe->TapStartPoint(), Vector2(600, 1200));
    EXPECT_EQ(r.frames[3].anchor, Vector2(600, 1200));
    EXPECT_EQ(r.frames[3].record->Speed(), 0.f) << "a resting finger does not walk";
    for (int f = 4; f <= 6; ++f) {
        EXPECT_EQ(r.frames[f].anchor, Vector2(600, 1200)) << f;
        // Twenty pixels right and 35 down give about -60.3 degrees; the factor turns radians into
        // degrees. An anchor in the wrong place would change this angle.
        EXPECT_NEAR(r.frames[f].record->Degree(), std::atan2(-35.f, 20.f) * 57.29578f, 1e-3) << f;
    }
}

TEST(SwipeManager, OnlyTheFirstInitializeStartsTrackingAndLaterOnesSetTheFlags) {
    SwipeRig r;
    EXPECT_TRUE(r.swipe->IsInitialized());
    // The constructor of the rig has already called Initialize once, so this is the second call,
    // with both flags reversed.
    r.swipe->Initialize(false, false);
    EXPECT_FALSE(r.swipe->IsSpeedNormalized());
    EXPECT_FALSE(r.swipe->MoveWhileTap());
    r.Run(3);
    // A second subscription to the frame updates would give six records for three frames.
    EXPECT_EQ(r.records, 3) << "one record per frame, not one per Initialize";
    EXPECT_EQ(SwipeManager::Instance(), r.swipe);
}

TEST(SwipeManager, CorrectAngleSnapsToSectorsWithHalvesToEven) {
    struct Case {
        float degree;
        int count;
        float expected;
    };
    // With 4 sectors of 90 degrees, 45 is 0.5 sectors and rounds to 0, while 135 is 1.5 and rounds
    // to 2, giving 180. With 7, 100 / 51 is about 1.96 and gives 2 * 51 = 102. A count of 720
    // makes the whole-number sector size 0, so it is handled like a count of zero or below.
    const Case cases[] = {
        {45, 4, 0},     {135, 4, 180}, {44, 4, 0},    {46, 4, 90},  {-45, 4, 0},  {-46, 4, -90},
        {100, 7, 102},  // 360 / 7 = 51 whole degrees per sector
        {10, 0, 10},    {10, -3, 10},  {10, 720, 10},  // no sector: the angle is kept
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SwipeManager::CorrectAngle(c.degree, c.count), c.expected) << c.degree << " / " << c.count;
}

TEST(SwipeManager, MoveInfoStepOnTheGround) {
    const MoveInfo up(90, -1, 0.5f);
    // The argument is not a plain multiplier: speed 0.5 with 2 gives a length of 0.25, not 1. At
    // 90 degrees the whole length lies along z, and y stays exactly 0.
    const Engine::Vector3 v = up.GetMoveVectorXZ(2);
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_EQ(v.y, 0);
    EXPECT_NEAR(v.z, 0.25f, 1e-6);
    EXPECT_NEAR(MoveInfo(180, -1, 1).GetMoveVectorXZ(1).x, -1, 1e-6);
    EXPECT_NEAR(up.Radian(), 1.5707963f, 1e-6);
    EXPECT_FALSE(MoveInfo().IsMove());
}

TEST(InputManager, QueriesOverTwoFingers) {
    using QV::InputManager;
    Engine::Runtime rt;
    auto script = Engine::ScriptedInput::Create();
    // Two fingers land in frame 1, finger 1 lifts in frame 2 and finger 0 is cancelled in frame 3.
    // Each step below looks at one of these frames.
    script->Down(1, {100, 100}, 0).Down(1, {100, 160}, 1).Up(2, 1).Cancel(3, 0);
    script->Start();

    rt.Step(kDt);
    // The began query answers for the first touch even with two fingers down, whereas IsSingleTap
    // wants exactly one.
    EXPECT_TRUE(InputManager::IsBeganSingleTap());
    EXPECT_TRUE(InputManager::IsDoubleTap());
    EXPECT_TRUE(InputManager::IsMultiTap());
    EXPECT_FALSE(InputManager::IsSingleTap());
    // With two touches there is no single position and the result is zero; FirstPosition still
    // gives touch 0.
    EXPECT_EQ(InputManager::SinglePosition(), Vector2(0, 0));
    EXPECT_EQ(InputManager::FirstPosition(), Vector2(100, 100));
    EXPECT_FLOAT_EQ(InputManager::DoubleDistance(), 60.f);

    rt.Step(kDt);  // finger 1 lifts; touch 0 is still held
    // The finger that lifted is not touch 0, and the end query looks at touch 0.
    EXPECT_FALSE(InputManager::IsEndSingleTap());
    EXPECT_FALSE(InputManager::IsBeganSingleTap());

    rt.Step(kDt);  // finger 0 is cancelled
    // The cancelled touch is still reported in the frame of its cancel, so it counts as one finger
    // and has a position. A frame later nothing is left.
    EXPECT_TRUE(InputManager::IsSingleTap());
    EXPECT_EQ(InputManager::SinglePosition(), Vector2(100, 100));
    EXPECT_FALSE(InputManager::IsEndSingleTap()) << "a cancelled touch is not an ended tap";
    EXPECT_EQ(InputManager::DoubleDistance(), 0.f);

    rt.Step(kDt);
    EXPECT_FALSE(InputManager::IsMoreThanSingleTap());
    EXPECT_EQ(InputManager::FirstPosition(), Vector2(0, 0));
}

// Arrows and WASD push the same stick as the finger: full speed toward the keys held, a record
// of speed zero once they are let go, and the finger wins while it is down.
TEST(SwipeManager, KeysSteerLikeAFullyPushedStick) {
    using K = Engine::KeyCode;
    struct Case {
        std::vector<K> keys;
        // Keys give an x direction of 0 for straight up or down, unlike a vertical finger drag,
        // which counts as left.
        float degree, xDirection;
    };
    const std::vector<Case> cases = {
        {{K::UpArrow}, 90.f, 0.f},
        {{K::D}, 0.f, 1.f},
        {{K::LeftArrow}, 180.f, -1.f},
        {{K::S}, -90.f, 0.f},
        {{K::W, K::A}, 135.f, -1.f},
        {{K::DownArrow, K::RightArrow}, -45.f, 1.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "degree " << c.degree);
        SwipeRig r;
        // The keys are held in frames 1 and 2 and let go in frame 3, so frame 2 shows the push and
        // frame 3 the stop.
        for (K k : c.keys) r.script->KeyDown(1, k).KeyUp(3, k);
        r.Run(3);
        ASSERT_TRUE(r.frames[2].record);
        // Two keys together are no faster than one: the diagonal cases must give the same speed.
        EXPECT_NEAR(r.frames[2].record->Speed(), kDt, 1e-6);
        EXPECT_NEAR(r.frames[2].record->Degree(), c.degree, 1e-3);
        EXPECT_EQ(r.frames[2].record->XDirection(), c.xDirection);
        ASSERT_TRUE(r.frames[3].record);
        EXPECT_EQ(r.frames[3].record->Speed(), 0.f) << "letting go stops";
    }
    SwipeRig finger;
    // Key and finger pull in opposite directions, so the sign of x shows which of them was used.
    finger.script->KeyDown(1, K::LeftArrow).Down(1, {400, 300}).Move(2, {430, 300});
    finger.Run(2);
    EXPECT_GT(finger.frames[2].record->XDirection(), 0.f) << "the finger steers, not the key";
}
