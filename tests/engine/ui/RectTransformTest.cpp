/*
 * Checks how anchors, pivots and offsets become rectangles, local positions and world corners, and
 * how screen points map onto canvases with and without a camera. Plain hierarchies are read
 * straight after each write, with no layout pass, so a value kept from an earlier read must not
 * hide a later change. Tests with a canvas call UpdateLayout first, because the canvas rectangle
 * has to be fitted to the screen or camera before points are mapped through it. A scene is started
 * before objects are created, by the fixture or, in the corner test, by the test itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/RectTransformUtility.h"
#include "tarn/engine/ui/UiSystem.h"

using namespace Engine;

namespace {

// One row of the table. The size is the anchor span plus sizeDelta, and the rectangle starts at
// minus pivot times size. In the row with insets, 400 - 40 = 360 and 300 - 60 = 240, so with a
// centred pivot it starts at (-180, -120).
struct RectCase {
    const char* name;
    Vector2 parentPivot;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect rect;          // expected, in the element's own space
    // Measured from the parent's pivot. With that pivot at the parent's lower-left corner, a
    // centre anchor lies at (200, 150), and an anchored position of (10, 0) gives (210, 150).
    Vector2 localPos;   // expected position in the parent's space
};

// Parent: 400 x 300.
const RectCase kCases[] = {
    {"centred point anchors", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50},
     {-50, -25, 100, 50}, {10, 20}},
    {"full stretch", {0.5f, 0.5f}, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-200, -150, 400, 300}, {0, 0}},
    {"stretch with insets 10,20 / 30,40", {0.5f, 0.5f}, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {-40, -60},
     {-180, -120, 360, 240}, {-10, -10}},
    {"top-left corner", {0.5f, 0.5f}, {0, 1}, {0, 1}, {0, 1}, {5, -5}, {50, 20}, {0, -20, 50, 20}, {-195, 145}},
    {"bottom-right corner", {0.5f, 0.5f}, {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {30, 30}, {-30, 0, 30, 30}, {195, -145}},
    {"top strip, pivot on its top edge", {0.5f, 0.5f}, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-20, 40},
     {-190, -40, 380, 40}, {0, 150}},
    {"parent pivot at its corner", {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {20, 20},
     {-10, -10, 20, 20}, {210, 150}},
    {"anchors spanning part of the parent", {0.5f, 0.5f}, {0.25f, 0}, {0.75f, 0.5f}, {0, 0}, {0, 0}, {0, 0},
     {0, 0, 200, 150}, {-100, -150}},
};

// Takes the actual rectangle first and the expected one second. The checks do not stop the test,
// so one wrong rectangle reports each field that differs, labelled with what.
void ExpectRect(const Rect& a, const Rect& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.width, b.width, 1e-3f) << what;
    EXPECT_NEAR(a.height, b.height, 1e-3f) << what;
}

class RectTransformTest : public ::testing::Test {
protected:
    void SetUp() override { rt.StartFirstScene("Test"); }
    // A 400 x 300 root at the world origin, the size the table's numbers are worked out for. As it
    // is neither moved, turned nor scaled, a child's world corners equal its parent-space corners.
    RectTransform* Parent(Vector2 pivot) {
        auto* p = RectTransform::Create("Parent");
        p->SetPivot(pivot);
        p->SetSizeDelta({400, 300});
        return p;
    }
    Runtime rt;
};

}  // namespace

TEST_F(RectTransformTest, AnchorsPivotAndOffsetsGiveTheRectAndPosition) {
    for (const auto& c : kCases) {
        auto* parent = Parent(c.parentPivot);
        auto* child = RectTransform::Create("Child", parent);
        child->SetAnchors(c.anchorMin, c.anchorMax);
        child->SetPivot(c.pivot);
        child->SetSizeDelta(c.sizeDelta);
        child->SetAnchoredPosition(c.anchoredPosition);
        ExpectRect(child->rect(), c.rect, c.name);
        Vector3 lp = child->transform()->localPosition();
        EXPECT_NEAR(lp.x, c.localPos.x, 1e-3f) << c.name;
        EXPECT_NEAR(lp.y, c.localPos.y, 1e-3f) << c.name;
        // Corners agree with the rect placed at the local position.
        std::array<Vector3, 4> corners;
        child->GetWorldCorners(corners);
        EXPECT_NEAR(corners[0].x, c.localPos.x + c.rect.x, 1e-3f) << c.name;
        EXPECT_NEAR(corners[2].y, c.localPos.y + c.rect.yMax(), 1e-3f) << c.name;
        // Each case builds its own parent, so the old one is removed before the next is made.
        DestroyImmediate(parent->gameObject());
    }
}

TEST_F(RectTransformTest, OffsetsAndEdgeInsetsWriteConsistentValues) {
    auto* parent = Parent({0.5f, 0.5f});
    auto* child = RectTransform::Create("Child", parent);
    child->SetAnchors({0, 0}, {1, 1});
    // Offsets run from the anchor corners to the rectangle's corners, so insets from the right and
    // top are negative. The width is 400 - 10 - 30 = 360 and the height 300 - 20 - 40 = 240.
    child->SetOffsetMin({10, 20});
    child->SetOffsetMax({-30, -40});
    ExpectRect(child->rect(), {-180, -120, 360, 240}, "offsets");
    EXPECT_NEAR(child->offsetMin().x, 10, 1e-4f);
    EXPECT_NEAR(child->offsetMax().y, -40, 1e-4f);

    // The anchors still span the parent's 400, so a width of 100 has to be stored as a size delta
    // of -300.
    child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_NEAR(child->rect().width, 100, 1e-4f);

    child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 15, 50);
    std::array<Vector3, 4> corners;
    child->GetWorldCorners(corners);
    // Corner 1 is the upper left. The centred parent's top is at 150, so the child runs from 135
    // down to 85.
    EXPECT_NEAR(corners[1].y, 150 - 15, 1e-3f);  // top edge 15 below the parent's top
    EXPECT_NEAR(corners[0].y, 150 - 65, 1e-3f);

    // Growing the parent moves a stretched child's edges with it.
    child->SetAnchors({0, 0}, {1, 1});
    child->SetOffsetMin({0, 0});
    child->SetOffsetMax({0, 0});
    parent->SetSizeDelta({800, 300});
    child->GetWorldCorners(corners);
    // Corner 3 is the lower right. The parent grows about its centre, so its right edge, and the
    // child's with it, goes from 200 to 400.
    EXPECT_NEAR(corners[3].x, 400, 1e-3f);
}

TEST_F(RectTransformTest, PositionsWrittenToTheTransformAreTakenOver) {
    auto* a = Parent({0.5f, 0.5f});
    auto* b = Parent({0.5f, 0.5f});
    // The two parents stand 1000 apart, so keeping the world position and keeping the anchored
    // position give different results below.
    b->transform()->SetLocalPosition({1000, 0, 0});
    auto* child = RectTransform::Create("Child", a);
    child->SetAnchors({0, 0}, {0, 0});
    child->SetAnchoredPosition({50, 60});
    // A tween (or any code) moving the Transform directly.
    child->transform()->SetLocalPosition({-150, -90, 0});
    // The anchor is the parent's lower-left corner, at (-200, -150) in its space. Local (-150,
    // -90) is therefore anchored (50, 60), and local (0, 0) further down is (200, 150).
    EXPECT_NEAR(child->anchoredPosition().x, 50, 1e-4f);
    EXPECT_NEAR(child->anchoredPosition().y, 60, 1e-4f);
    child->transform()->SetLocalPosition({0, 0, 0});
    EXPECT_NEAR(child->anchoredPosition().x, 200, 1e-4f);
    EXPECT_NEAR(child->anchoredPosition().y, 150, 1e-4f);

    // Reparenting with the world position kept keeps it; without, the anchored position stays.
    Vector3 world = child->position();
    child->transform()->SetParent(b->transform(), true);
    Vector3 after = child->position();
    EXPECT_NEAR(after.x, world.x, 1e-3f);
    EXPECT_NEAR(after.y, world.y, 1e-3f);
    // Read while still under b: world x 0 is local -1000 there, 800 left of b's corner at -200, so
    // the anchored x is -800. Back under a, the same -800 gives local -1000 again, and the element
    // moves in the world.
    Vector2 anchored = child->anchoredPosition();
    child->transform()->SetParent(a->transform(), false);
    EXPECT_NEAR(child->anchoredPosition().x, anchored.x, 1e-4f);
    EXPECT_NEAR(child->localPosition().x, -200 + anchored.x, 1e-3f);
}

namespace {
// A UI camera and a canvas on a plane in front of it, as the game's UI scene has them.
struct CameraCanvas {
    Camera* uiCamera;
    Canvas* canvas;
    RectTransform* parent;
};

// Builds a turned, off-centre camera with a canvas 10 units in front of it and an inset, shifted,
// half-scale parent, so a transform left out of the mapping shows up as a wrong point. Camera and
// canvas are separate roots, and the caller has to destroy both.
CameraCanvas MakeCameraCanvas(bool orthographic) {
    auto* camGo = GameObject::Create("UICamera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(orthographic);
    camGo->transform()->SetPosition({3, 40, -7});
    camGo->transform()->SetRotation(Euler(20, 35, 0));
    auto* canvasRt = RectTransform::Create("Canvas");
    auto* canvas = canvasRt->gameObject()->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(cam);
    canvas->SetPlaneDistance(10);
    auto* parent = RectTransform::Create("Lists", canvasRt);
    parent->SetAnchors({0, 0}, {1, 1});
    parent->SetSizeDelta({-100, -60});
    parent->SetAnchoredPosition({20, -10});
    parent->transform()->SetLocalScale({0.5f, 0.5f, 1});
    return {cam, canvas, parent};
}
}  // namespace

TEST_F(RectTransformTest, ScreenPointThroughTheUiCameraLandsWhereTheWorldAnchorIsSeen) {
    Screen::SetPlatformSize(1334, 750);
    auto* mainGo = GameObject::Create("MainCamera");
    auto* mainCam = mainGo->AddComponent<Camera>();
    mainGo->transform()->SetPosition({0, 12, -15});
    mainGo->transform()->SetRotation(Euler(40, 0, 0));
    const Vector3 anchors[] = {{0, 0, 0}, {4, 1, 3}, {-6, 2, -1}};

    for (bool ortho : {false, true}) {
        CameraCanvas cc = MakeCameraCanvas(ortho);
        // The canvas must be fitted to the camera's view before any point is mapped onto it.
        UI::UiSystem::Get().UpdateLayout();
        auto* item = RectTransform::Create("Item", cc.parent);
        for (const Vector3& anchor : anchors) {
            Vector3 screen = mainCam->WorldToScreenPoint(anchor);
            // A point behind the main camera has no meaningful screen position, so the test stops
            // here if one turns up.
            ASSERT_GT(screen.z, 0);
            Vector2 local;
            ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(cc.parent, Vector2(screen), cc.uiCamera, local));
            // The local point is measured from the parent's pivot, as local positions are, so it
            // can be written unchanged. Zero z keeps the item on the canvas plane.
            item->SetLocalPosition({local.x, local.y, 0});
            // Where the UI camera shows the element is where the main camera shows the anchor.
            Vector3 seen = cc.uiCamera->WorldToScreenPoint(item->position());
            EXPECT_NEAR(seen.x, screen.x, 0.05f) << (ortho ? "orthographic" : "perspective");
            EXPECT_NEAR(seen.y, screen.y, 0.05f) << (ortho ? "orthographic" : "perspective");
            EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(item, Vector2(screen), cc.uiCamera));
        }
        // The canvas fills the camera's view: its corners are the screen's corners.
        std::array<Vector3, 4> corners;
        cc.canvas->rectTransform()->GetWorldCorners(corners);
        Vector3 bl = cc.uiCamera->WorldToScreenPoint(corners[0]);
        Vector3 tr = cc.uiCamera->WorldToScreenPoint(corners[2]);
        EXPECT_NEAR(bl.x, 0, 0.05f);
        EXPECT_NEAR(bl.y, 0, 0.05f);
        EXPECT_NEAR(tr.x, 1334, 0.05f);
        EXPECT_NEAR(tr.y, 750, 0.05f);
        // The z of a screen point is its depth in front of the camera, which must equal the plane
        // distance of 10.
        EXPECT_NEAR(bl.z, 10, 1e-3f);
        // Removing the canvas takes the item with it. The next pass then starts with a fresh pair,
        // while the main camera serves both.
        DestroyImmediate(cc.canvas->gameObject());
        DestroyImmediate(cc.uiCamera->gameObject());
    }
}

TEST_F(RectTransformTest, OverlayCanvasMapsScreenPixelsWithoutACamera) {
    Screen::SetPlatformSize(800, 600);
    auto* canvasRt = RectTransform::Create("Canvas");
    canvasRt->gameObject()->AddComponent<Canvas>()->SetScaleFactor(2);
    UI::UiSystem::Get().UpdateLayout();
    // At scale factor 2 the 800 x 600 screen is 400 x 300 canvas units, centred on the pivot.
    ExpectRect(canvasRt->rect(), {-200, -150, 400, 300}, "canvas rect in canvas units");
    auto* box = RectTransform::Create("Box", canvasRt);
    box->SetAnchors({0, 0}, {0, 0});
    box->SetPivot({0, 0});
    box->SetAnchoredPosition({10, 20});
    box->SetSizeDelta({30, 40});
    Vector2 local;
    // The box starts at canvas (10, 20), which is pixel (20, 40), and one unit is two pixels.
    // Pixel (30, 54) is therefore local (5, 7).
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {20 + 2 * 5, 40 + 2 * 7}, nullptr, local));
    EXPECT_NEAR(local.x, 5, 1e-3f);
    EXPECT_NEAR(local.y, 7, 1e-3f);
    // In pixels the box covers x 20 to 80 and y 40 to 120. The three points lie one pixel inside
    // the lower-left corner, one pixel past the left edge and one pixel past the top.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(box, {21, 41}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {19, 41}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {21, 40 + 81}));
}

namespace {
// One edit to a three-level chain; the name labels failures.
struct CornerChange {
    const char* name;
    std::function<void(RectTransform* top, RectTransform* mid, RectTransform* leaf)> change;
};
}  // namespace

// World corners are this element's rectangle carried through its world matrix, whatever changed
// along the chain, and read again after each change without a layout pass in between.
TEST(RectTransformCornersTest, WorldCornersAreTheRectThroughTheWorldMatrixAfterEveryChange) {
    const std::vector<CornerChange> changes = {
        {"top resized", [](RectTransform* t, RectTransform*, RectTransform*) { t->SetSizeDelta({333, 177}); }},
        {"middle anchors", [](RectTransform*, RectTransform* m, RectTransform*) { m->SetAnchors({0.1f, 0.2f}, {0.7f, 0.9f}); }},
        {"middle pivot", [](RectTransform*, RectTransform* m, RectTransform*) { m->SetPivot({0.25f, 0.75f}); }},
        {"leaf placed", [](RectTransform*, RectTransform*, RectTransform* l) { l->SetAnchoredPosition({7, -3}); }},
        {"middle moved from outside", [](RectTransform*, RectTransform* m, RectTransform*) {
             // Goes through the plain transform rather than a rectangle setter, so the corners
             // must notice that route too.
             m->transform()->SetLocalPosition({12, 34, 0});
         }},
        {"top rotated and scaled", [](RectTransform* t, RectTransform*, RectTransform*) {
             t->transform()->SetLocalRotation(Euler(0, 0, 30));
             t->transform()->SetLocalScale({0.5f, 2, 1});
         }},
    };
    Runtime rt;
    rt.StartFirstScene("Test");
    auto* top = RectTransform::Create("Top");
    top->SetSizeDelta({400, 300});
    auto* mid = RectTransform::Create("Mid", top);
    mid->SetAnchors({0, 0}, {1, 1});
    mid->SetSizeDelta({-20, -40});
    auto* leaf = RectTransform::Create("Leaf", mid);
    leaf->SetAnchors({1, 0}, {1, 0});
    leaf->SetPivot({1, 0});
    leaf->SetSizeDelta({50, 30});
    // The edits pile up: each is applied to the chain the earlier ones left, and the rotation and
    // scaling come last, on top of them all.
    for (const auto& c : changes) {
        c.change(top, mid, leaf);
        // All three levels are read after every edit, because a change to the top or middle must
        // reach the elements below it although nothing was written to them.
        for (auto* rect : {top, mid, leaf}) {
            std::array<Vector3, 4> world, local;
            rect->GetWorldCorners(world);
            rect->GetLocalCorners(local);
            Matrix4 m = rect->localToWorldMatrix();
            for (int i = 0; i < 4; ++i) {
                // The w of 1 makes the matrix's translation count, as it must for a point.
                Vector3 expected(m * Vector4(local[i], 1.f));
                EXPECT_EQ(world[i], expected) << c.name << ", " << rect->gameObject()->Name() << ", corner " << i;
            }
        }
    }
}

// Rectangles asked for again and again are kept; every change they are made of must still show.
TEST_F(RectTransformTest, KeptRectanglesFollowParentsResizesAndReparenting) {
    auto* a = Parent({0.5f, 0.5f});                // 400 x 300
    auto* b = RectTransform::Create("B");          // 100 x 100
    auto* child = RectTransform::Create("Child", a);
    // Stretched anchors make the child's size depend on its parent: 400 - 10 = 390 by 300 - 10 =
    // 290 at first.
    child->SetAnchors({0, 0}, {1, 1});
    child->SetSizeDelta({-10, -10});
    ExpectRect(child->rect(), {-195, -145, 390, 290}, "stretched in A");
    a->SetSizeDelta({200, 100});
    ExpectRect(child->rect(), {-95, -45, 190, 90}, "A resized");
    child->transform()->SetParent(b->transform(), false);
    ExpectRect(child->rect(), {-45, -45, 90, 90}, "moved under B");
    child->transform()->SetParent(nullptr, false);
    // With no parent rectangle the anchor span is zero, and the size delta of -10 is the whole
    // size. Half of it, negated, puts the start at 5.
    ExpectRect(child->rect(), {5, 5, -10, -10}, "a root has no parent rectangle");
    auto* plain = GameObject::Create("Plain", b->transform());
    // Only the direct parent counts: B, one level further up, has a rectangle, but using it would
    // give 90 x 90 again.
    child->transform()->SetParent(plain->transform(), false);
    ExpectRect(child->rect(), {5, 5, -10, -10}, "under an object without a rectangle");
}
