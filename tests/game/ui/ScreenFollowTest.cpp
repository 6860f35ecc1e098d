#include <gtest/gtest.h>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/game/ui/HudArea.h"
#include "tarn/game/ui/ScreenFollow.h"
#include "tarn/tests/game/ui/ListsFixture.h"

using namespace Tarn;
using UiTest::ListsFixture;

namespace {

// Floating labels over two world points and a HUD panel that the test moves over and away from
// them: what each label draws follows where the HUD is in that very frame.
class ScreenFollowTest : public ListsFixture {
protected:
    ScreenFollowTest() {
        hud = Engine::RectTransform::Create("Hud", root);
        hud->gameObject()->AddComponent<HudArea>();
        hud->gameObject()->AddComponent<Engine::UI::Image>();
        PutHud(kAway);
    }

    struct Label {
        Engine::Transform* target = nullptr;
        Engine::GameObject* drawn = nullptr;
        Engine::Disposable follow;
    };
    Label Make(const char* name, Engine::Vector3 at) {
        Label l;
        l.target = Engine::GameObject::Create(std::string(name) + "Target")->transform();
        l.target->SetPosition(at);
        auto* rect = Engine::RectTransform::Create(name, root);
        rect->SetLayoutValues({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10});
        auto* body = Engine::RectTransform::Create("Body", rect);
        body->SetLayoutValues({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {80, 30});
        body->gameObject()->AddComponent<Engine::UI::Image>();
        l.drawn = body->gameObject();
        l.follow = ScreenFollow::Follow(rect, mainCamera, uiCamera, l.target);
        return l;
    }
    // The HUD panel centred on a point of the canvas (0..1 across and up), 240 units square.
    void PutHud(Engine::Vector2 at) { hud->SetLayoutValues(at, at, {0.5f, 0.5f}, {240, 240}); }
    // The HUD over the whole screen: no room for any label.
    void FillWithHud() { hud->SetLayoutValues({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}); }
    static Engine::Rect DrawnOf(const Label& l) {
        return HudArea::DrawnScreenRect(l.drawn->transform()->parent()->gameObject()->GetComponent<Engine::RectTransform>());
    }

    static constexpr Engine::Vector2 kAway{0.05f, 0.1f};
    Engine::RectTransform* hud = nullptr;
};

// A label that the HUD would cover steps out from under it, judged by where the HUD is in that
// very frame; with no room anywhere near it is not drawn at all.
TEST_F(ScreenFollowTest, LabelsStepOutFromUnderTheHudWhereItIsInEachFrame) {
    // The camera looks at the origin, which it shows in the middle of the screen.
    Label middle = Make("Middle", {0, 0, 0});
    Label aside = Make("Aside", {4, 0, 0});
    Step(2);
    ASSERT_TRUE(middle.drawn->activeSelf());
    ASSERT_TRUE(aside.drawn->activeSelf());
    const Engine::Rect asideAt = DrawnOf(aside);

    PutHud({0.5f, 0.5f});
    Step(2);
    EXPECT_TRUE(middle.drawn->activeSelf()) << "stepped aside, still drawn";
    EXPECT_FALSE(HudArea::Covers(DrawnOf(middle))) << "out from under the HUD";
    EXPECT_TRUE(aside.drawn->activeSelf());
    EXPECT_NEAR(DrawnOf(aside).x, asideAt.x, 0.5f) << "a label beside the HUD keeps its place";

    PutHud(kAway);
    Step(2);
    const Engine::Rect home = DrawnOf(middle);
    // The HUD panel switched on and off between frames counts from the next frame.
    PutHud({0.5f, 0.5f});
    hud->gameObject()->SetActive(false);
    Step(2);
    EXPECT_NEAR(DrawnOf(middle).y, home.y, 0.5f) << "a HUD panel that is off is not in the way";
    hud->gameObject()->SetActive(true);
    Step(2);
    EXPECT_FALSE(HudArea::Covers(DrawnOf(middle)));

    FillWithHud();
    Step(2);
    EXPECT_FALSE(middle.drawn->activeSelf()) << "no room: not drawn under the HUD";
    PutHud(kAway);
    Step(2);
    EXPECT_TRUE(middle.drawn->activeSelf());
}

// Two labels over the same point: the second steps aside from the first.
TEST_F(ScreenFollowTest, LabelsStepAsideFromEachOther) {
    Label first = Make("First", {0, 0, 0});
    Label second = Make("Second", {0.05f, 0, 0});
    Step(2);
    ASSERT_TRUE(first.drawn->activeSelf());
    ASSERT_TRUE(second.drawn->activeSelf());
    const Engine::Rect a = DrawnOf(first), b = DrawnOf(second);
    EXPECT_FALSE(a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax());
}

TEST_F(ScreenFollowTest, APlacementOutsideTheFrameSeesTheHudAsItIsNow) {
    Label middle = Make("Middle", {0, 0, 0});
    Step(2);
    ASSERT_TRUE(middle.drawn->activeSelf());
    auto* rect = middle.drawn->transform()->parent()->gameObject()->GetComponent<Engine::RectTransform>();
    FillWithHud();
    ASSERT_TRUE(ScreenFollow::Place(rect, mainCamera, uiCamera, middle.target));
    EXPECT_FALSE(middle.drawn->activeSelf());
    PutHud(kAway);
    ASSERT_TRUE(ScreenFollow::Place(rect, mainCamera, uiCamera, middle.target));
    EXPECT_TRUE(middle.drawn->activeSelf());
}

// A pop-up that is itself the graphic (a text rising from a list) is measured once and then moved
// with its origin; switching its graphic off or on, or swapping it, is seen at once.
TEST_F(ScreenFollowTest, APopUpThatIsItsOwnGraphicIsMeasuredAgainWhenItsGraphicChanges) {
    auto* pop = Engine::RectTransform::Create("Pop", root);
    pop->SetLayoutValues({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.f}, {120, 40});
    auto* text = pop->gameObject()->AddComponent<Engine::UI::Image>();
    Step(1);
    const Engine::Rect first = HudArea::DrawnScreenRect(pop);
    ASSERT_GT(first.width, 0.f);
    ASSERT_GT(first.height, 0.f);

    pop->SetLocalPosition({30, 20, 0});
    const Engine::Rect moved = HudArea::DrawnScreenRect(pop);
    EXPECT_NEAR(moved.width, first.width, 0.01f);
    EXPECT_GT(moved.x, first.x);
    EXPECT_GT(moved.y, first.y);

    text->SetEnabled(false);
    EXPECT_EQ(HudArea::DrawnScreenRect(pop).width, 0.f) << "nothing drawn";
    text->SetEnabled(true);
    const Engine::Rect back = HudArea::DrawnScreenRect(pop);
    EXPECT_NEAR(back.x, moved.x, 0.01f);
    EXPECT_NEAR(back.width, moved.width, 0.01f);

    Engine::DestroyImmediate(text);
    EXPECT_EQ(HudArea::DrawnScreenRect(pop).width, 0.f) << "its graphic taken away";
    pop->gameObject()->AddComponent<Engine::UI::Image>();
    EXPECT_NEAR(HudArea::DrawnScreenRect(pop).width, moved.width, 0.01f) << "a new graphic in its place";
}

// A rectangle's screen rectangle, asked for again, follows its own move and size, the canvas
// camera's lens and the screen's size.
TEST_F(ScreenFollowTest, AScreenRectangleAskedAgainFollowsWhatItDependsOn) {
    auto* panel = Engine::RectTransform::Create("Panel", root);
    panel->SetLayoutValues({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50});
    Step(1);
    const Engine::Rect first = HudArea::ScreenRectOf(panel);
    ASSERT_GT(first.width, 0.f);
    EXPECT_EQ(HudArea::ScreenRectOf(panel).x, first.x) << "asked again, unchanged";

    panel->SetLocalPosition({40, 0, 0});
    const Engine::Rect moved = HudArea::ScreenRectOf(panel);
    EXPECT_GT(moved.x, first.x + 1.f);
    EXPECT_NEAR(moved.width, first.width, 0.01f);

    panel->SetLayoutValues({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 50});
    const Engine::Rect wider = HudArea::ScreenRectOf(panel);
    EXPECT_GT(wider.width, moved.width * 1.5f);

    // A lens that sees twice as much draws everything half as big.
    const bool ortho = uiCamera->orthographic();
    if (ortho) uiCamera->SetOrthographicSize(uiCamera->orthographicSize() * 2);
    else uiCamera->SetFieldOfView(uiCamera->fieldOfView() * 1.5f);
    EXPECT_LT(HudArea::ScreenRectOf(panel).width, wider.width * 0.9f) << "the canvas camera's lens";
}

}  // namespace
