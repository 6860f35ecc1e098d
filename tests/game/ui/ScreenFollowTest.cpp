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

    static constexpr Engine::Vector2 kAway{0.05f, 0.1f};
    Engine::RectTransform* hud = nullptr;
};

TEST_F(ScreenFollowTest, LabelsHideUnderTheHudWhereItIsInEachFrame) {
    // The camera looks at the origin, which it shows in the middle of the screen.
    Label middle = Make("Middle", {0, 0, 0});
    Label aside = Make("Aside", {4, 0, 0});
    Step(2);
    ASSERT_TRUE(middle.drawn->activeSelf());
    ASSERT_TRUE(aside.drawn->activeSelf());

    PutHud({0.5f, 0.5f});
    Step(2);
    EXPECT_FALSE(middle.drawn->activeSelf()) << "under the HUD";
    EXPECT_TRUE(aside.drawn->activeSelf()) << "a label beside the HUD in the same frame stays";

    PutHud(kAway);
    Step(2);
    EXPECT_TRUE(middle.drawn->activeSelf()) << "the HUD moved away";

    // The HUD panel switched on and off between frames counts from the next frame.
    PutHud({0.5f, 0.5f});
    hud->gameObject()->SetActive(false);
    Step(2);
    EXPECT_TRUE(middle.drawn->activeSelf()) << "a HUD panel that is off covers nothing";
    hud->gameObject()->SetActive(true);
    Step(2);
    EXPECT_FALSE(middle.drawn->activeSelf());
}

TEST_F(ScreenFollowTest, APlacementOutsideTheFrameSeesTheHudAsItIsNow) {
    Label middle = Make("Middle", {0, 0, 0});
    Step(2);
    ASSERT_TRUE(middle.drawn->activeSelf());
    auto* rect = middle.drawn->transform()->parent()->gameObject()->GetComponent<Engine::RectTransform>();
    PutHud({0.5f, 0.5f});
    ASSERT_TRUE(ScreenFollow::Place(rect, mainCamera, uiCamera, middle.target));
    EXPECT_FALSE(middle.drawn->activeSelf());
    PutHud(kAway);
    ASSERT_TRUE(ScreenFollow::Place(rect, mainCamera, uiCamera, middle.target));
    EXPECT_TRUE(middle.drawn->activeSelf());
}

}  // namespace
