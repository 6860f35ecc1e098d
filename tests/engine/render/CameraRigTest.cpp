/*
 * Tests how a CameraBrain drives the real camera from the virtual cameras in the scene. The
 * fixture puts the brain and the camera on one object, and the tests then change priorities,
 * targets or styles and step the Runtime by a fixed time. The brain's choice and the camera's pose
 * are read after a step, because that is when changes take effect. Several tests need a first step
 * to settle on a camera before the change they are about.
 */
#include <gtest/gtest.h>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/CameraBrain.h"
#include "tarn/engine/render/VirtualCamera.h"

namespace {

using namespace Engine;

// At this step the fixture's one-second blend lasts 60 frames, which the frame counts below rely
// on.
constexpr float kDt = 1.f / 60.f;

class CameraRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        camera = go->AddComponent<Camera>();
        brain = go->AddComponent<CameraBrain>();
        brain->SetDefaultBlendTime(1.f);
        player = GameObject::Create("Player")->transform();
    }
    // Damping is switched off so that a virtual camera reaches its target pose in a single step
    // and positions can be compared exactly. A test about damping turns it on again afterwards.
    VirtualCamera* MakeVcam(const char* name, int priority, const Vector3& at) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* v = go->AddComponent<VirtualCamera>();
        v->SetPriority(priority);
        v->SetFollowDamping(0);
        v->SetLookAtDamping(0);
        return v;
    }
    Vector3 CameraPos() const { return camera->transform()->position(); }

    Runtime rt;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
    Transform* player = nullptr;
};

TEST_F(CameraRigTest, HighestPriorityIsShownAtOnceTheFirstTime) {
    auto* low = MakeVcam("Low", 1, {0, 5, -10});
    auto* high = MakeVcam("High", 2, {10, 5, -10});
    low->SetFieldOfView(40);
    high->SetFieldOfView(70);
    // The default blend time is one second, yet the very first choice is shown without a blend,
    // since there is no earlier virtual camera to come from.
    rt.Step(kDt);
    EXPECT_EQ(brain->activeVirtualCamera(), high);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_EQ(CameraPos(), Vector3(10, 5, -10));
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 70.f);
}

TEST_F(CameraRigTest, EqualPriorityGoesToTheOneEnabledLast) {
    auto* a = MakeVcam("A", 5, {1, 0, 0});
    auto* b = MakeVcam("B", 5, {2, 0, 0});
    rt.Step(kDt);
    EXPECT_EQ(brain->activeVirtualCamera(), b);
    // Switching off and on makes A the latest to be enabled. No step runs in between, so the brain
    // never sees a frame without it.
    a->SetEnabled(false);
    a->SetEnabled(true);
    rt.Step(kDt);
    EXPECT_EQ(brain->activeVirtualCamera(), a);
}

// The switch the main game makes between its playing and result set-ups: both at priority 1,
// the chosen one at 2; the brain eases over and ends exactly on the new camera.
TEST_F(CameraRigTest, RaisingAPriorityBlendsOverAndEndsExactlyOnTheTarget) {
    auto* main = MakeVcam("Main", 2, {0, 6, -9});
    auto* result = MakeVcam("Result", 1, {4, 3, -5});
    // Makes Main the active camera first. Without this step Result would be the first choice and
    // would be shown at once instead of blended in.
    rt.Step(kDt);
    ASSERT_EQ(brain->activeVirtualCamera(), main);
    std::vector<std::pair<VirtualCamera*, VirtualCamera*>> switches;
    // Added after the first step, so only the switch from Main to Result is recorded. The new
    // camera comes first in the arguments, the old one second.
    brain->cameraActivated.Add([&](VirtualCamera* to, VirtualCamera* from) { switches.emplace_back(to, from); });

    main->SetPriority(1);
    result->SetPriority(2);
    // This is frame 1 of the blend. The loop runs frames 2 to 59, and the step after it is the
    // 60th.
    rt.Step(kDt);
    EXPECT_EQ(brain->activeVirtualCamera(), result);
    EXPECT_TRUE(brain->isBlending());
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0], std::make_pair(result, main));

    float lastDistance = glm::distance(CameraPos(), result->statePosition());
    for (int frame = 2; frame < 60; ++frame) {
        rt.Step(kDt);
        float d = glm::distance(CameraPos(), result->statePosition());
        // Strictly smaller each frame: the blend may neither pause nor overshoot.
        EXPECT_LT(d, lastDistance) << "frame " << frame;
        lastDistance = d;
        // 30 of 60 frames is 0.5; the tolerance is a little more than one frame, 1/60 or about
        // 0.017.
        if (frame == 30) EXPECT_NEAR(brain->blendProgress(), 0.5f, 0.02f);
    }
    EXPECT_TRUE(brain->isBlending());
    rt.Step(kDt);  // the 60th frame: one second
    EXPECT_FALSE(brain->isBlending());
    // Exact equality holds only if the end of the blend takes over the target pose itself, without
    // a rounding remainder from interpolation.
    EXPECT_EQ(CameraPos(), result->statePosition());
    EXPECT_EQ(camera->transform()->rotation(), result->stateRotation());
}

TEST_F(CameraRigTest, EaseInOutStartsAndEndsSlowly) {
    using S = CameraBlendStyle;
    EXPECT_FLOAT_EQ(CameraBrain::Ease(S::EaseInOut, 0.f), 0.f);
    EXPECT_FLOAT_EQ(CameraBrain::Ease(S::EaseInOut, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(CameraBrain::Ease(S::EaseInOut, 1.f), 1.f);
    EXPECT_LT(CameraBrain::Ease(S::EaseInOut, 0.1f), 0.1f);
    EXPECT_GT(CameraBrain::Ease(S::EaseInOut, 0.9f), 0.9f);
    // A cut has full weight from the start, so there is nothing left to blend.
    EXPECT_FLOAT_EQ(CameraBrain::Ease(S::Cut, 0.f), 1.f);
}

TEST_F(CameraRigTest, CutStyleSwitchesInOneFrame) {
    brain->SetDefaultBlendStyle(CameraBlendStyle::Cut);
    auto* a = MakeVcam("A", 2, {0, 0, 0});
    auto* b = MakeVcam("B", 1, {5, 0, 0});
    rt.Step(kDt);
    // B goes from 1 to 3 and passes A's 2. The one-second blend time is still set, so it is the
    // style that makes the switch immediate.
    b->SetPriority(3);
    rt.Step(kDt);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_EQ(CameraPos(), Vector3(5, 0, 0));
    (void)a;
}

TEST_F(CameraRigTest, FollowsAndLooksAtTheTargetAndStaysWhenTheTargetIsCleared) {
    auto* v = MakeVcam("Follow", 1, {0, 0, 0});
    v->SetFollowOffset({0, 6, -9});
    v->SetLookAtOffset({0, 0, 0});
    v->SetFollow(player);
    v->SetLookAt(player);
    player->SetPosition({3, 0, 2});
    rt.Step(kDt);
    // Player (3, 0, 2) plus offset (0, 6, -9).
    EXPECT_EQ(CameraPos(), Vector3(3, 6, -7));
    Vector3 toPlayer = glm::normalize(player->position() - CameraPos());
    EXPECT_NEAR(glm::dot(camera->transform()->forward(), toPlayer), 1.f, 1e-5f);

    v->SetFollow(nullptr);
    v->SetLookAt(nullptr);
    // A camera that still followed would now go to (20, 6, 11), so staying put shows that clearing
    // the target keeps the last pose.
    player->SetPosition({20, 0, 20});
    rt.StepFrames(5, kDt);
    EXPECT_EQ(CameraPos(), Vector3(3, 6, -7));
}

TEST_F(CameraRigTest, DampedFollowClosesTheGapOverItsDampingTime) {
    auto* v = MakeVcam("Follow", 1, {0, 0, 0});
    v->SetFollowOffset({0, 0, 0});
    v->SetFollowDamping(0.5f);
    v->SetFollow(player);
    rt.Step(kDt);  // the first update takes the target pose at once
    EXPECT_EQ(CameraPos(), Vector3(0, 0, 0));
    player->SetPosition({10, 0, 0});
    rt.Step(kDt);
    // A decay that leaves 1 % after 0.5 s covers about 14 % in the first 1/60 s, or 1.4 of the 10
    // units. The bounds accept that but neither a jump nor a standstill.
    float first = CameraPos().x;
    EXPECT_GT(first, 0.f);
    EXPECT_LT(first, 2.f);
    // One step of the half second has already run, hence the subtraction.
    rt.StepSeconds(0.5f - kDt, kDt);
    EXPECT_NEAR(CameraPos().x, 9.9f, 0.05f);  // 99 % of the way after the damping time
}

TEST_F(CameraRigTest, WithoutVirtualCamerasTheCameraIsLeftAlone) {
    camera->transform()->SetPosition({1, 2, 3});
    // The brain still runs in these frames; with no virtual camera to show, it must not write a
    // pose of its own.
    rt.StepFrames(3, kDt);
    EXPECT_EQ(CameraPos(), Vector3(1, 2, 3));
    EXPECT_EQ(brain->activeVirtualCamera(), nullptr);
}

}  // namespace
