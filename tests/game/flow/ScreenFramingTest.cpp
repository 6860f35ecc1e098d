// The first stage and the tenth on a portrait phone, a tall phone with a notch and a landscape
// window: everything the player plays with is on screen and clear of the HUD.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/gimmicks/GimmickControllerBase.h"
#include "game/stage/PlayerController.h"
#include "game/level/StageController.h"
#include "game/ui/HudArea.h"
#include "game/ui/ImportItemList.h"
#include "game/ui/MainGameUiScene.h"
#include "game/ui/MainUI.h"
#include "game/ui/OkPopup.h"
#include "game/ui/PopupManager.h"
#include "GameRun.h"

using namespace Tarn;

namespace {

const std::vector<GameRun::Screen> kScreens = {
    {720, 1280, 0, 0},
    {1080, 2340, 96, 60},
    {1280, 720, 0, 0},
};

bool Overlap(const Engine::Rect& a, const Engine::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

// A world point is seen on screen and not under any HUD rectangle.
void ExpectInView(const Engine::Camera& camera, const Engine::Vector3& world, const GameRun::Screen& s,
                  const std::string& what) {
    Engine::Vector3 p = camera.WorldToScreenPoint(world);
    EXPECT_GT(p.z, 0) << what;
    EXPECT_TRUE(p.x >= 0 && p.x <= s.width && p.y >= 0 && p.y <= s.height)
        << what << " projects to (" << p.x << ", " << p.y << ")";
    for (const auto& hud : HudArea::ScreenRects())
        EXPECT_FALSE(hud.Contains(p.x, p.y)) << what << " at (" << p.x << ", " << p.y << ") is under the HUD at ("
                                            << hud.x << ", " << hud.y << ", " << hud.width << "x" << hud.height << ")";
}

}  // namespace

TEST(ScreenFramingTest, InstallationsGoalAndPlayerStayOnScreenAndClearOfTheHud) {
    for (int clears : {0, 9}) {
        for (const auto& shape : kScreens) {
            const std::string name = "stage" + std::to_string(clears + 1) + "-start";
            SCOPED_TRACE(name + " " + shape.Name());
            GameRun run(shape, clears, name + shape.Name());
            if (!run.surface) GTEST_SKIP() << run.skipReason;
            ASSERT_TRUE(run.Boot());
            if (clears == 0) run.Shoot("boot");
            MainGameScene* scene = run.UntilPlaying();
            ASSERT_TRUE(scene);
            ASSERT_EQ(scene->Stage()->Model()->Id(), clears + 1);
            run.Step(90);  // the camera settles
            run.Shoot(name);

            auto* camera = scene->mainCamera.Get();
            ASSERT_TRUE(camera);
            ASSERT_FALSE(HudArea::ScreenRects().empty());
            for (GimmickControllerBase* g : scene->Stage()->Gimmicks()) {
                if (!g->gameObject()->activeInHierarchy()) continue;
                ExpectInView(*camera, g->transform()->position(), shape, g->gameObject()->Name());
            }
            ExpectInView(*camera, scene->Stage()->Goal()->transform()->position(), shape, "the goal");
            ExpectInView(*camera, scene->Player()->transform()->position(), shape, "the player");

            // Floating labels: on screen, and never drawn over the HUD.
            MainUI* ui = MainGameUiScene::Instance()->Main();
            int shown = 0;
            for (auto* list : ui->ImportItemListRoot()->gameObject()->GetComponentsInChildren<ImportItemList>()) {
                auto* rect = list->GetComponent<Engine::RectTransform>();
                bool drawn = false;
                for (int i = 0; i < rect->transform()->childCount(); ++i)
                    drawn = drawn || rect->transform()->GetChild(i)->gameObject()->activeSelf();
                if (!drawn) continue;
                ++shown;
                Engine::Rect r = HudArea::DrawnScreenRect(rect);
                EXPECT_TRUE(r.xMin() >= -1 && r.xMax() <= shape.width + 1 && r.yMin() >= -1 && r.yMax() <= shape.height + 1)
                    << "a label leaves the screen";
                for (const auto& hud : HudArea::ScreenRects()) EXPECT_FALSE(Overlap(r, hud)) << "a label overlaps the HUD";
            }
            EXPECT_GT(shown, 0) << "the first installation's price is shown";

            // The banner strip keeps clear of every element of the game UI.
            Engine::GameObject* canvasRoot = run.rt->Find("BannerAreaCanvas");
            ASSERT_TRUE(canvasRoot);
            Engine::Transform* stripTr = canvasRoot->transform()->Find("BannerArea");
            Engine::GameObject* strip = stripTr ? stripTr->gameObject() : nullptr;
            ASSERT_TRUE(strip);
            Engine::Rect bannerRect = HudArea::ScreenRectOf(strip->GetComponent<Engine::RectTransform>());
            EXPECT_GT(bannerRect.height, 40);
            for (auto* graphic : ui->gameObject()->GetComponentsInChildren<Engine::UI::Graphic>()) {
                Engine::Rect r = HudArea::ScreenRectOf(graphic->GetComponent<Engine::RectTransform>());
                if (r.width <= 0 || r.height <= 0) continue;
                EXPECT_FALSE(Overlap(r, bannerRect)) << graphic->gameObject()->Name() << " lies on the banner strip";
            }
        }
    }
}

// A popup's panel and its message lie inside the screen however the screen is turned.
TEST(ScreenFramingTest, PopupsFitTheScreen) {
    for (const auto& s : kScreens) {
        SCOPED_TRACE(s.Name());
        GameRun run(s, 0, "popup-" + s.Name(), true);
        if (!run.skipReason.empty()) GTEST_SKIP() << run.skipReason;
        ASSERT_TRUE(run.Boot());
        ASSERT_TRUE(run.UntilPlaying());
        OkPopup* popup = PopupManager::Instance()->OkPopup();
        ASSERT_TRUE(popup);
        popup->Init("The connection was lost. Please check the network and try again.");
        run.Step();
        for (const char* part : {"Panel", "Panel/Message", "Panel/OkButton"}) {
            Engine::Transform* t = popup->transform()->Find(part);
            ASSERT_TRUE(t) << part;
            const Engine::Vector4 b = GameRun::ScreenBounds(*t);
            EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.z <= s.width && b.w <= s.height)
                << part << " spans (" << b.x << ", " << b.y << ")-(" << b.z << ", " << b.w << ")";
        }
        // Not shrunk to a stamp either: the panel keeps most of the shorter side.
        const Engine::Vector4 panel = GameRun::ScreenBounds(*popup->transform()->Find("Panel"));
        EXPECT_GT(panel.z - panel.x, 0.6f * std::min(s.width, s.height));
        run.Shoot("popup");
    }
}
