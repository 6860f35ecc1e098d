/*
 * Checks the camera's projection maths by comparing its own answers with each other and with
 * values that follow from geometry. One parameterized suite sends world points to the screen and
 * back for several camera set-ups. A second lets a camera project, changes one input and then
 * compares it with a new camera given the same change. The plain tests at the end cover the clip
 * planes and orthographic size, the screen axes with the sign of the depth, and the choice of the
 * main camera. Each test has its own Runtime, which is built before the first object is created.
 */
#include <gtest/gtest.h>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/RenderTexture.h"

namespace {

using namespace Engine;

struct ProjectionCase {
    const char* name;
    bool orthographic;
    // Given as fractions of the screen: {0.25, 0.25, 0.5, 0.5} is the middle half in both
    // directions.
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
    // As a member it is constructed before SetUp creates the first object, and it outlives the
    // test body.
    Runtime rt;
    Camera* cam = nullptr;
};

TEST_P(CameraProjection, ScreenPointsAndRaysRoundTrip) {
    // The nearest point has z = -1 and the cameras stand at z = -9 or -10. A new point or camera
    // must keep the depth positive, or the assertion below ends that case.
    const Vector3 worlds[] = {{0, 0, 0}, {1.5f, -2.f, 3.f}, {-4.f, 2.5f, 7.f}, {0.25f, 0.75f, -1.f}};
    for (const Vector3& w : worlds) {
        Vector3 s = cam->WorldToScreenPoint(w);
        ASSERT_GT(s.z, 0) << "test points lie in front of the camera";
        Vector3 back = cam->ScreenToWorldPoint(s);
        EXPECT_NEAR(glm::distance(back, w), 0.f, 1e-3f);
        // The ray through the projected point passes through the world point.
        Ray ray = cam->ScreenPointToRay(s);
        // Unit length is what makes the dot product below a distance along the ray.
        EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
        Vector3 toPoint = w - ray.origin;
        float along = glm::dot(toPoint, ray.direction);
        EXPECT_GT(along, 0);
        // Because `along` is the projection of the point onto the ray, GetPoint(along) is the spot
        // on the ray nearest to w, so this distance is how far the ray misses it.
        EXPECT_NEAR(glm::distance(ray.GetPoint(along), w), 0.f, 2e-3f);
        // z is the distance in front of the camera, along its forward axis.
        EXPECT_NEAR(s.z, glm::dot(w - cam->transform()->position(), cam->transform()->forward()), 1e-3f);
    }
}

TEST_P(CameraProjection, ViewCentreIsTheViewportCentre) {
    // A point on the forward axis must land in the middle of the viewport, whatever the pose. For
    // the left-half case on a 1280x720 screen that is x = 320, y = 360, not the screen centre. The
    // forward vector has length 1, so the factor 5 is also the expected depth.
    Vector3 ahead = cam->transform()->position() + cam->transform()->forward() * 5.f;
    Vector3 s = cam->WorldToScreenPoint(ahead);
    Rect r = cam->pixelRect();
    EXPECT_NEAR(s.x, r.x + r.width / 2, 1e-2f);
    EXPECT_NEAR(s.y, r.y + r.height / 2, 1e-2f);
    EXPECT_NEAR(s.z, 5.f, 1e-4f);
}

// The last argument turns each case's name into the test's suffix. GoogleTest needs these to be
// unique and made of letters, digits or underscores, so a new case must not have spaces in its
// name.
INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraProjection,
    ::testing::Values(ProjectionCase{"FullScreen", false, {0, 0, 1, 1}, {0, 0, -10}, {0, 0, 0}},
                      ProjectionCase{"TiltedAndTurned", false, {0, 0, 1, 1}, {3, 8, -9}, {35, -20, 0}},
                      ProjectionCase{"LeftHalfViewport", false, {0, 0, 0.5f, 1}, {0, 2, -10}, {10, 0, 0}},
                      ProjectionCase{"Orthographic", true, {0.25f, 0.25f, 0.5f, 0.5f}, {1, 5, -10}, {20, 10, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A camera that has already projected points must answer, after any change to what its
// matrices are made of, exactly as a camera that starts out in the changed state.
struct CameraChange {
    const char* name;
    // A plain function pointer, so the lambdas in the list below can't capture anything. The same
    // change is applied to two cameras and must therefore set absolute values; adding to the
    // current state would still work for a camera, but not for the screen size, which both share.
    void (*apply)(Camera&);
};

class CameraAfterChange : public ::testing::TestWithParam<CameraChange> {
protected:
    void SetUp() override { Screen::SetPlatformSize(1280, 720); }
    // Builds a new rig and camera on each call, so the test can change one pair without touching
    // the other. The parent isn't rotated, which puts the camera at (1+0, 2+3, -3-8) = (1, 5, -11)
    // in the world.
    Camera* Make() {
        auto* rig = GameObject::Create("Rig");
        rig->transform()->SetPosition({1, 2, -3});
        auto* go = GameObject::Create("Cam");
        go->transform()->SetParent(rig->transform(), false);
        go->transform()->SetLocalPosition({0, 3, -8});
        go->transform()->SetLocalRotation(Euler({20, 5, 0}));
        return go->AddComponent<Camera>();
    }
    // Returns six entries, the screen point and then the viewport point for each world point. Both
    // are kept because a change of pixel size alone may show in only one of them.
    static std::vector<Vector3> Project(const Camera& cam) {
        std::vector<Vector3> out;
        for (const Vector3& w : {Vector3{0, 0, 0}, Vector3{1.5f, -2.f, 3.f}, Vector3{-4.f, 2.5f, 7.f}}) {
            out.push_back(cam.WorldToScreenPoint(w));
            out.push_back(cam.WorldToViewportPoint(w));
        }
        return out;
    }
    Runtime rt;
};

TEST_P(CameraAfterChange, ProjectsAsAFreshCamera) {
    Camera* used = Make();
    // This first projection gives the camera a chance to keep matrices that the change must then
    // make stale. Without it the test would compare two new cameras.
    const auto before = Project(*used);
    EXPECT_EQ(Project(*used), before) << "projecting twice without a change gives the same points";
    GetParam().apply(*used);
    const auto after = Project(*used);
    // Guards the comparison below: a change without effect would make both cameras agree for the
    // wrong reason.
    EXPECT_NE(after, before) << "the change moves the projected points";
    // The fresh camera is made after the change, in the same screen state.
    Camera* fresh = Make();
    GetParam().apply(*fresh);
    // Compared exactly, without a tolerance, since both cameras should run the same arithmetic on
    // the same inputs.
    EXPECT_EQ(after, Project(*fresh));
    EXPECT_EQ(used->worldToCameraMatrix(), fresh->worldToCameraMatrix());
    EXPECT_EQ(used->projectionMatrix(), fresh->projectionMatrix());
}

// Each entry differs from what Make sets up in one respect, such as a pitch of 25 instead of 20.
// The two parent cases depend on the rig that Make creates, and ScreenTurned leaves the camera
// alone and changes the shared screen size.
INSTANTIATE_TEST_SUITE_P(
    Changes, CameraAfterChange,
    ::testing::Values(
        CameraChange{"Moved", [](Camera& c) { c.transform()->SetLocalPosition({0.5f, 3, -8}); }},
        CameraChange{"Turned", [](Camera& c) { c.transform()->SetLocalRotation(Euler({25, 5, 0})); }},
        CameraChange{"ParentMoved", [](Camera& c) { c.transform()->parent()->SetPosition({1, 2.5f, -3}); }},
        CameraChange{"ParentTurned", [](Camera& c) { c.transform()->parent()->SetRotation(Euler({0, 30, 0})); }},
        CameraChange{"FieldOfView", [](Camera& c) { c.SetFieldOfView(40); }},
        CameraChange{"Orthographic", [](Camera& c) { c.SetOrthographic(true); }},
        CameraChange{"Viewport", [](Camera& c) { c.SetRect({0, 0, 0.5f, 1}); }},
        CameraChange{"ScreenTurned", [](Camera&) { Screen::SetPlatformSize(720, 1280); }},
        CameraChange{"TargetTexture", [](Camera& c) { c.SetTargetTexture(std::make_shared<RenderTexture>(300, 500)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The clip planes and the orthographic size change the projection but not every projected point.
TEST(CameraAfterChangeLens, ClipPlanesAndOrthographicSizeCount) {
    Runtime rt;
    Screen::SetPlatformSize(1280, 720);
    auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    cam->transform()->SetPosition({0, 0, -10});
    cam->SetOrthographic(true);
    // Matrices are compared here instead of points. Moving a clip plane alters the depth terms,
    // while a point's screen x, y and distance can stay as they were.
    const Matrix4 before = cam->projectionMatrix();
    cam->SetOrthographicSize(9);
    const Matrix4 wider = cam->projectionMatrix();
    EXPECT_NE(wider, before);
    cam->SetFarClipPlane(50);
    // Each matrix is checked against the one just before it, so every setter has to show its own
    // effect.
    const Matrix4 shorter = cam->projectionMatrix();
    EXPECT_NE(shorter, wider);
    cam->SetNearClipPlane(2);
    EXPECT_NE(cam->projectionMatrix(), shorter);
}

TEST(CameraProjectionAxes, ScreenAxesFollowTheWorldAndDepthIsSigned) {
    Runtime rt;
    Screen::SetPlatformSize(1280, 720);
    auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    // With no rotation the camera looks along +Z, so the world origin is 10 units ahead, and that
    // is the distance used for the field of view below.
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
    // An enabled camera without the tag doesn't count, even when it is the only one.
    EXPECT_EQ(Camera::main(), nullptr);
    auto* a = GameObject::Create("A");
    a->SetTag("MainCamera");
    auto* ca = a->AddComponent<Camera>();
    auto* b = GameObject::Create("B");
    b->SetTag("MainCamera");
    auto* cb = b->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), ca);
    // Deactivating the object is enough to pass the role to the next tagged camera; neither the
    // tag nor the component is changed.
    a->SetActive(false);
    EXPECT_EQ(Camera::main(), cb);
    (void)plain;
}

}  // namespace
