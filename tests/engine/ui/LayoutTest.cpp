/*
 * Checks where layout groups and a content size fitter put their children, by comparing on-screen
 * rectangles with sums worked out by hand. The fixture starts a scene on an 800 x 600 screen and
 * adds a canvas to it. Each test builds a container with children under that canvas, steps the
 * runtime one frame so that layout runs, and only then reads the rectangles. A change made after a
 * step needs another step before it shows.
 */
#include <gtest/gtest.h>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/Layout.h"
#include "tarn/engine/ui/LayoutGroup.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/UiSystem.h"

using namespace Engine;
using namespace Engine::UI;

namespace {
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt.StartFirstScene("Test");
        Screen::SetPlatformSize(800, 600);
        canvas = RectTransform::Create("Canvas");
        canvas->gameObject()->AddComponent<Canvas>();
    }
    // Screen-space corners (overlay canvas: world = pixels) of an element.
    static Rect ScreenRect(RectTransform* r) {
        // Corner 0 is the lower left and corner 2 the upper right, so their difference is the
        // size. This holds only while the element is not rotated.
        std::array<Vector3, 4> c;
        r->GetWorldCorners(c);
        return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
    }
    // The size goes in twice: the size delta is what the child keeps on an axis the group does not
    // control, the preferred size is what the group works from on one it does.
    RectTransform* Child(RectTransform* parent, const char* name, Vector2 size, float flexible = -1) {
        auto* c = RectTransform::Create(name, parent);
        c->SetSizeDelta(size);
        auto* le = c->gameObject()->AddComponent<LayoutElement>();
        le->SetPreferredWidth(size.x);
        le->SetPreferredHeight(size.y);
        le->SetFlexibleWidth(flexible);
        return c;
    }
    Runtime rt;
    RectTransform* canvas = nullptr;
};
}  // namespace

TEST_F(LayoutTest, VerticalGroupStacksChildrenFromTheTopInsideThePadding) {
    auto* list = RectTransform::Create("List", canvas);
    list->SetAnchors({0, 1}, {0, 1});
    list->SetPivot({0, 1});
    list->SetSizeDelta({200, 400});
    auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    // Left, right, top, bottom: 200 - 10 - 10 leaves 180 for the children's width, and the first
    // child starts 5 below the top.
    group->SetPadding({10, 10, 5, 0});
    group->SetSpacing(4);
    group->SetChildControlHeight(false);
    group->SetChildForceExpandHeight(false);
    RectTransform* a = Child(list, "A", {50, 30});
    RectTransform* hidden = Child(list, "Hidden", {50, 30});
    hidden->gameObject()->SetActive(false);
    RectTransform* b = Child(list, "B", {50, 20});
    rt.Step(1.f / 60);

    Rect ra = ScreenRect(a), rb = ScreenRect(b);
    // The list's top-left corner is the screen's (0, 600).
    EXPECT_NEAR(ra.x, 10, 1e-3f);
    EXPECT_NEAR(ra.width, 180, 1e-3f);  // width controlled and expanded inside the padding
    EXPECT_NEAR(ra.yMax(), 600 - 5, 1e-3f);
    EXPECT_NEAR(ra.height, 30, 1e-3f);  // height left as it was
    EXPECT_NEAR(rb.yMax(), 600 - 5 - 30 - 4, 1e-3f);  // the inactive child takes no room
    EXPECT_NEAR(group->preferredHeight(), 5 + 30 + 4 + 20, 1e-3f);
}

TEST_F(LayoutTest, HorizontalGroupSharesSpareRoomByFlexibleWeights) {
    auto* row = RectTransform::Create("Row", canvas);
    row->SetSizeDelta({300, 40});
    auto* group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    // With forced expansion off, spare width goes by flexible weight alone, so the child of weight
    // 0 stays at 60.
    group->SetChildForceExpandWidth(false);
    group->SetSpacing(10);
    RectTransform* fixed = Child(row, "Fixed", {60, 40}, 0);
    RectTransform* one = Child(row, "One", {20, 40}, 1);
    RectTransform* two = Child(row, "Two", {20, 40}, 2);
    rt.Step(1.f / 60);
    // 300 - 2*10 spacing - 100 preferred = 180 spare, shared 1:2.
    EXPECT_NEAR(ScreenRect(fixed).width, 60, 1e-3f);
    EXPECT_NEAR(ScreenRect(one).width, 20 + 60, 1e-3f);
    EXPECT_NEAR(ScreenRect(two).width, 20 + 120, 1e-3f);
    EXPECT_NEAR(ScreenRect(one).x, ScreenRect(fixed).xMax() + 10, 1e-3f);
    // 60 + 10 + 80 + 10 + 140 = 300, so the last child ends exactly at the row's right edge.
    EXPECT_NEAR(ScreenRect(two).xMax(), ScreenRect(row).xMax(), 1e-3f);

    // Too little room: every child shrinks from preferred toward its minimum (0) alike, and the
    // row still fits: (50 - 20 spacing) / 100 preferred = 30 %.
    row->SetSizeDelta({50, 40});
    rt.Step(1.f / 60);
    EXPECT_NEAR(ScreenRect(fixed).width, 18, 1e-3f);
    EXPECT_NEAR(ScreenRect(two).width, 6, 1e-3f);
    EXPECT_NEAR(ScreenRect(two).xMax(), ScreenRect(row).xMax(), 1e-3f);
}

TEST_F(LayoutTest, FitterSizesAListToItsRowsAndAlignmentPlacesThem) {
    auto* content = RectTransform::Create("Content", canvas);
    // Stretched across the top edge with a zero size delta, the content is 800 wide; the pivot on
    // its top edge makes it grow downwards.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->SetChildForceExpandHeight(false);
    // Without this the rows would be widened to the full 800 and the alignment would have nothing
    // to centre.
    group->SetChildForceExpandWidth(false);
    group->SetChildControlWidth(true);
    group->SetChildAlignment(TextAnchor::UpperCenter);
    auto* fitter = content->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    for (int i = 0; i < 5; ++i) Child(content, "Row", {100, 25});
    rt.Step(1.f / 60);
    EXPECT_NEAR(content->rect().height, 125, 1e-3f);
    Rect first = ScreenRect(content->transform()->GetChild(0)->gameObject()->GetComponent<RectTransform>());
    EXPECT_NEAR(first.x, 350, 1e-3f);  // a 100-wide row centred on the 800-wide content
    EXPECT_NEAR(first.yMax(), 600, 1e-3f);

    // A new row is laid out on the next frame.
    Child(content, "Row", {100, 25});
    rt.Step(1.f / 60);
    EXPECT_NEAR(content->rect().height, 150, 1e-3f);
}
