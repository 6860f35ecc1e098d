#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"

namespace {

using namespace Engine;

struct ProjectionCase {
    const char* name;
    bool orthographic;
    Rect viewport;
    Vector3 cameraPosition;
    Vector3 cameraEuler;
};

class CameraProjection : public ::testing::TestWithParam<ProjectionCase> {
protected:
    void SetUp() override {
        Screen::SetPlatformSize(1280, 720);
        const auto& p = GetParam();
        auto* go = GameObject::Create("Cam");
        go->transform()->SetPosition(p.cameraPosition);
        go->transform()->SetRotation(Euler(p.cameraEuler));
        cam = go->AddComponent<Camera>();
        cam->SetOrthographic(p.orthographic);
        cam->SetRect(p.viewport);
    }
    Runtime rt;
    Camera* cam = nullptr;
};

TEST_P(CameraProjection, ScreenPointsAndRaysRoundTrip) {
    const Vector3 worlds[] = {{0, 0, 0}, {1.5f, -2.f, 3.f}, {-4.f, 2.5f, 7.f}, {0.25f, 0.75f, -1.f}};
    for (const Vector3& w : worlds) {
        Vector3 s = cam->WorldToScreenPoint(w);
        ASSERT_GT(s.z, 0) << "test points lie in front of the camera";
        Vector3 back = cam->ScreenToWorldPoint(s);
        EXPECT_NEAR(glm::distance(back, w), 0.f, 1e-3f);
        // The ray through the projected point passes through the world point.
        Ray ray = cam->ScreenPointToRay(s);
        EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
        Vector3 toPoint = w - ray.origin;
        float along = glm::dot(toPoint, ray.direction);
        EXPECT_GT(along, 0);
        EXPECT_NEAR(glm::distance(ray.GetPoint(along), w), 0.f, 2e-3f);
        // z is the distance in front of the camera, along its forward axis.
        EXPECT_NEAR(s.z, glm::dot(w - cam->transform()->position(), cam->transform()->forward()), 1e-3f);
    }
}

TEST_P(CameraProjection, ViewCentreIsTheViewportCentre) {
    Vector3 ahead = cam->transform()->position() + cam->transform()->forward() * 5.f;
    Vector3 s = cam->WorldToScreenPoint(ahead);
    Rect r = cam->pixelRect();
    EXPECT_NEAR(s.x, r.x + r.width / 2, 1e-2f);
    EXPECT_NEAR(s.y, r.y + r.height / 2, 1e-2f);
    EXPECT_NEAR(s.z, 5.f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraProjection,
    ::testing::Values(ProjectionCase{"FullScreen", false, {0, 0, 1, 1}, {0, 0, -10}, {0, 0, 0}},
                      ProjectionCase{"TiltedAndTurned", false, {0, 0, 1, 1}, {3, 8, -9}, {35, -20, 0}},
                      ProjectionCase{"LeftHalfViewport", false, {0, 0, 0.5f, 1}, {0, 2, -10}, {10, 0, 0}},
                      ProjectionCase{"Orthographic", true, {0.25f, 0.25f, 0.5f, 0.5f}, {1, 5, -10}, {20, 10, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraProjectionAxes, ScreenAxesFollowTheWorldAndDepthIsSigned) {
    Runtime rt;
    Screen::SetPlatformSize(1280, 720);
    auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    cam->transform()->SetPosition({0, 0, -10});
    Vector3 centre = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 640.f, 1e-3f);
    EXPECT_NEAR(centre.y, 360.f, 1e-3f);
    // +X is to the right and +Y up on screen; y counts from the bottom.
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 0}).x, centre.x);
    EXPECT_GT(cam->WorldToScreenPoint({0, 1, 0}).y, centre.y);
    // Behind the camera the depth is negative, which screen-following UI relies on.
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -20}).z, 0);
    // The vertical field of view spans the screen height at the given distance.
    float halfHeight = 10.f * std::tan(0.5f * cam->fieldOfView() * Mathf::Deg2Rad);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, halfHeight, 0}).y, 720.f, 1e-2f);
}

TEST(CameraMain, IsTheFirstEnabledCameraTaggedMain) {
    Runtime rt;
    auto* plain = GameObject::Create("Plain")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);
    auto* a = GameObject::Create("A");
    a->SetTag("MainCamera");
    auto* ca = a->AddComponent<Camera>();
    auto* b = GameObject::Create("B");
    b->SetTag("MainCamera");
    auto* cb = b->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), ca);
    a->SetActive(false);
    EXPECT_EQ(Camera::main(), cb);
    (void)plain;
}

}  // namespace
