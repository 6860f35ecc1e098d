// The ground the player walks on: the plot's edge and the solid bodies stop the character, who
// slides along them; bodies that are switched off are no walls.
#include <gtest/gtest.h>

#include <string>

#include "tarn/game/stage/WalkArea.h"
#include "tarn/tests/game/stage/PlayerFixture.h"

using namespace Tarn;
using namespace PlayerTest;
using Engine::Vector2;
using Engine::Vector3;

namespace {

class Walk : public PlayerFixture {
protected:
    // A solid box of `size` standing at `at`, turned `yaw` degrees.
    GroundBody* Body(Vector3 at, Vector3 size, float yaw = 0) {
        auto* go = Engine::GameObject::Create("Body");
        go->transform()->SetPosition(at);
        go->transform()->SetRotation(Engine::Euler({0, yaw, 0}));
        auto* box = go->AddComponent<GroundBody>();
        box->SetBox({0, size.y * 0.5f, 0}, size);
        return box;
    }
};

TEST_F(Walk, StepsEndOnTheEdgeOfTheGroundAndOfEachBody) {
    WalkArea area({-10, -10}, {10, 10});
    area.AddBody(Body({0, 0, 0}, {2, 2, 2}));
    area.AddBody(Body({5, 0, 5}, {2, 2, 2}, 45));
    const float r = 0.5f;
    struct Case {
        Vector3 to, want;
        const char* what;
    };
    const float diag = 5.f - (1.f + r) / std::sqrt(2.f);
    for (const Case& c : std::initializer_list<Case>{
             {{3, 0, 3}, {3, 0, 3}, "open ground is kept"},
             {{0.8f, 0, 0.1f}, {1.5f, 0, 0.1f}, "into a body's side: out through the nearest side"},
             {{-1.2f, 0, 0.3f}, {-1.5f, 0, 0.3f}, "pressing on a side slides along it"},
             {{1.2f, 0, 1.2f}, {1.f + r / std::sqrt(2.f), 0, 1.f + r / std::sqrt(2.f)}, "a corner rounds off"},
             {{diag + 0.3f, 0, diag + 0.3f}, {diag, 0, diag}, "a turned body stops along its own face"},
             {{12, 0, -3}, {9.5f, 0, -3}, "past the edge: on the edge"},
             {{-11, 0, 11}, {-9.5f, 0, 9.5f}, "past a corner: in the corner"},
         }) {
        const Vector3 got = area.Resolve(c.to, r);
        EXPECT_NEAR(got.x, c.want.x, 1e-3f) << c.what;
        EXPECT_NEAR(got.z, c.want.z, 1e-3f) << c.what;
        EXPECT_FALSE(area.Blocked(got, r - 1e-3f)) << c.what << ": the end is free ground";
    }
}

TEST_F(Walk, ABodySwitchedOffIsNoWallAndOneSwitchedOnPushesOut) {
    WalkArea area({-10, -10}, {10, 10});
    GroundBody* box = Body({0, 0, 0}, {2, 2, 2});
    area.AddBody(box);
    box->gameObject()->SetActive(false);
    EXPECT_EQ(area.Resolve({0.2f, 0, 0}, 0.5f).x, 0.2f) << "a locked installation is no wall yet";
    box->gameObject()->SetActive(true);
    EXPECT_NEAR(area.Resolve({0.2f, 0, 0}, 0.5f).x, 1.5f, 1e-4f) << "standing where it rises: out the nearest way";
    Engine::DestroyImmediate(box->gameObject());
    EXPECT_EQ(area.Resolve({0.2f, 0, 0}, 0.5f).x, 0.2f) << "a destroyed body is forgotten";
}

// Held against a wall at a slant the player keeps going along it, never into it.
TEST_F(Walk, ThePlayerSlidesAlongAWallInsteadOfSticking) {
    SetConfig(R"({"Player": {"ForwardAim": 1}})");
    PlayerController* p = MakePlayer({0, 0, -2});
    auto area = std::make_shared<WalkArea>(Vector2(-20, -20), Vector2(20, 20));
    area->AddBody(Body({0, 0, 0}, {20, 2, 2}));
    p->SetWalkArea(area);
    // Up and to the right, into the wall's near face (its edge at z = -1).
    script->Down(1, {400, 300}).Move(2, {430, 330}).Up(120);
    script->Start();
    Step(119);
    const Vector3 at = p->transform()->position();
    EXPECT_NEAR(at.z, -1.f - p->WalkRadius(), 1e-3f) << "stopped at the wall";
    EXPECT_GT(at.x, 3.f) << "and went on along it";
}

}  // namespace
