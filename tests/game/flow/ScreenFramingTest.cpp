// The first stage and the tenth on a portrait phone, a tall phone with a notch and a landscape
// window: everything the player plays with is on screen and clear of the HUD.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "tarn/engine/render/Renderer.h"
#include "tarn/engine/ui/Graphic.h"
#include "tarn/tests/game/flow/StageBot.h"
#include "tarn/game/gimmicks/GimmickGoalController.h"
#include "tarn/game/gimmicks/GimmickConditionModel.h"
#include "tarn/game/gimmicks/GimmickModel.h"
#include "tarn/game/stage/CameraFraming.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/stage/CompanionController.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/stage/TransformExtension.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/ui/BasePopup.h"
#include "tarn/game/ui/HudArea.h"
#include "tarn/game/ui/ImportItemList.h"
#include "tarn/game/ui/JoystickView.h"
#include "tarn/game/ui/LockedGimmickUI.h"
#include "tarn/game/ui/MainGameUiScene.h"
#include "tarn/game/ui/MainUI.h"
#include "tarn/game/ui/OkPopup.h"
#include "tarn/game/ui/PopupManager.h"
#include "tarn/game/ui/ResultUI.h"
#include "tarn/game/ui/SettingsPopup.h"
#include "tarn/game/ui/TutorialGuide.h"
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

// The screen rectangle that `points` span.
Engine::Rect ScreenBox(const Engine::Camera& camera, const std::vector<Engine::Vector3>& points) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& p : points) {
        const Engine::Vector3 s = camera.WorldToScreenPoint(p);
        x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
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

// The corners of the box around everything drawn under `root` (none when it draws nothing).
std::vector<Engine::Vector3> DrawnCorners(const Engine::GameObject& root) {
    Engine::Bounds box;
    const bool any = TransformExtension::DrawnBounds(*root.transform(), box);
    std::vector<Engine::Vector3> corners;
    for (int i = 0; any && i < 8; ++i)
        corners.push_back({i & 1 ? box.max().x : box.min().x, i & 2 ? box.max().y : box.min().y, i & 4 ? box.max().z : box.min().z});
    return corners;
}

// Every corner of the box around everything drawn under `root` is seen on screen and not under
// any HUD rectangle (a centre on screen may still leave half an installation off it).
void ExpectDrawnInView(const Engine::Camera& camera, const Engine::GameObject& root, const GameRun::Screen& s,
                       const std::string& what) {
    const std::vector<Engine::Vector3> corners = DrawnCorners(root);
    ASSERT_FALSE(corners.empty()) << what << " draws nothing";
    for (std::size_t i = 0; i < corners.size(); ++i)
        ExpectInView(camera, corners[i], s, what + ", corner " + std::to_string(i));
}

// The floating labels drawn now: prices and the ghosts' cards.
std::vector<Engine::Rect> DrawnCards(MainUI& ui) {
    std::vector<Engine::Rect> out;
    for (auto* list : ui.ImportItemListRoot()->gameObject()->GetComponentsInChildren<ImportItemList>()) {
        auto* rect = list->GetComponent<Engine::RectTransform>();
        bool drawn = false;
        for (int i = 0; i < rect->transform()->childCount(); ++i)
            drawn = drawn || rect->transform()->GetChild(i)->gameObject()->activeSelf();
        if (drawn) out.push_back(HudArea::DrawnScreenRect(rect));
    }
    for (auto* ghost : ui.LockedGimmickRoot()->gameObject()->GetComponentsInChildren<LockedGimmickUI>())
        if (ghost->Caption()->gameObject()->activeInHierarchy()) out.push_back(HudArea::DrawnScreenRect(ghost->Card()));
    return out;
}

}  // namespace

// A stage opens with a look at the goal and the first thing to build, whole and clear of the
// HUD, with the first price shown; then the camera follows the player, whom it keeps whole and
// clear of the HUD.
TEST(ScreenFramingTest, TheOpeningLookShowsTheGoalAndTheFirstBuildThenThePlayerIsFollowed) {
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
            auto* framing = Engine::FindObjectOfType<CameraFraming>();
            ASSERT_TRUE(framing);
            run.Step(40);  // the opening look has taken its place (the rig eases there)
            ASSERT_TRUE(framing->IsIntro());
            run.Shoot(name + "-look");

            auto* camera = scene->mainCamera.Get();
            ASSERT_TRUE(camera);
            ASSERT_FALSE(HudArea::ScreenRects().empty());
            GimmickControllerBase* first = nullptr;
            for (GimmickControllerBase* g : scene->Stage()->Gimmicks()) {
                if (g == scene->Stage()->Goal() || !g->gameObject()->activeInHierarchy()) continue;
                if (g->Model() && g->Model()->Level() == 0 && (!g->Model()->Condition() || g->Model()->Condition()->IsCompleted())) {
                    first = g;
                    break;
                }
            }
            ASSERT_TRUE(first) << "nothing to build";
            ExpectDrawnInView(*camera, *scene->Stage()->Goal()->gameObject(), shape, "the goal");
            ExpectInView(*camera, first->transform()->position(), shape, first->gameObject()->Name());
            ExpectInView(*camera, first->ItemImport()->transform()->position(), shape, "where it is paid for");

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

            for (int i = 0; i < 120 && framing->IsIntro(); ++i) run.Step();
            EXPECT_FALSE(framing->IsIntro()) << "the opening look outlasts 2 s";
            run.Step(60);  // the camera settles behind the player
            EXPECT_TRUE(framing->IsFollowing());
            run.Shoot(name);
            ExpectDrawnInView(*camera, *scene->Player()->gameObject(), shape, "the player");

            // On a fresh save the hand that says how to move waits for the first move, over
            // neither the hero nor a card.
            if (clears == 0) {
                TutorialGuide* tutorial = ui->Tutorial();
                ASSERT_TRUE(tutorial && tutorial->IsHandShown());
                for (int i = 0; i < 60; i += 6, run.Step(6)) {
                    const Engine::Rect hand = HudArea::DrawnScreenRect(tutorial->Hand());
                    const Engine::Rect hero = ScreenBox(*camera, DrawnCorners(*scene->Player()->gameObject()));
                    EXPECT_FALSE(Overlap(hand, hero)) << "the hand " << hand.x << "," << hand.y << " " << hand.width << "x" << hand.height
                                                      << " is over the hero " << hero.x << "," << hero.y << " " << hero.width << "x" << hero.height;
                    for (const Engine::Rect& card : DrawnCards(*ui))
                        EXPECT_FALSE(Overlap(hand, card)) << "the hand " << hand.x << "," << hand.y << " " << hand.width << "x" << hand.height << " is over a card " << card.x << "," << card.y << " " << card.width << "x" << card.height;
                }
            }
        }
    }
}

// After the clear the close-up shows the whole vehicle, its load, the player at the wheel and the
// companion riding on it, inside the screen and clear of the HUD, up to the moment it drives off.
TEST(ScreenFramingTest, TheResultCloseUpShowsTheWholeVehicle) {
    for (const auto& shape : kScreens) {
        SCOPED_TRACE(shape.Name());
        GameRun run(shape, 0, "closeup" + shape.Name(), false);
        ASSERT_TRUE(run.Boot());
        MainGameScene* scene = run.UntilPlaying();
        ASSERT_TRUE(scene);
        StageBot bot;
        for (int i = 0; i < 60 * 300 && scene->State() != MainGameScene::GameState::Result; ++i) run.Step();
        bot.Stop();
        ASSERT_EQ(scene->State(), MainGameScene::GameState::Result);
        GimmickGoalController* goal = scene->Stage()->Goal();
        ASSERT_TRUE(goal && goal->CarRoot());
        const Engine::Vector3 parked = goal->transform()->position();
        int frames = 0;
        while (frames < 600 && glm::distance(goal->transform()->position(), parked) < 1e-4f) {
            run.Step();
            ++frames;
        }
        ASSERT_LT(frames, 600) << "the vehicle never drove off";
        // The bot's finger is still down from its last payment: it steers nothing, so no stick shows.
        auto* stick = Engine::FindObjectOfType<JoystickView>();
        ASSERT_TRUE(stick);
        EXPECT_FALSE(stick->IsShown()) << "the stick is drawn over the close-up";
        run.Shoot("stage1-closeup");

        Engine::Transform* body = goal->CarRoot()->parent();
        ASSERT_TRUE(body);
        ASSERT_EQ(scene->Player()->transform()->parent(), goal->CarRoot()) << "the player rides along";
        ASSERT_TRUE(scene->Player()->Companion());
        ASSERT_TRUE(scene->Player()->Companion()->transform()->IsChildOf(body)) << "the companion rides along";
        Engine::Bounds box;
        bool any = false;
        for (auto* r : body->gameObject()->GetComponentsInChildren<Engine::MeshRenderer>()) {
            if (!any) box = r->bounds();
            else box.Encapsulate(r->bounds());
            any = true;
        }
        ASSERT_TRUE(any);
        auto* camera = scene->mainCamera.Get();
        ASSERT_TRUE(camera);
        for (int i = 0; i < 8; ++i) {
            const Engine::Vector3 corner{i & 1 ? box.max().x : box.min().x, i & 2 ? box.max().y : box.min().y,
                                         i & 4 ? box.max().z : box.min().z};
            ExpectInView(*camera, corner, shape, "corner " + std::to_string(i) + " of the vehicle");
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

// Once the goal takes payments its price shows above it to a player standing by, also on a
// landscape screen, where little room is left between the goal and the stage progress.
TEST(ScreenFramingTest, TheGoalsPriceShowsOnceItOpens) {
    for (const auto& shape : kScreens) {
        SCOPED_TRACE(shape.Name());
        GameRun run(shape, 0, "goal-price" + shape.Name(), false);
        ASSERT_TRUE(run.Boot());
        MainGameScene* scene = run.UntilPlaying();
        ASSERT_TRUE(scene);
        ItemImportController* import = scene->Stage()->Goal()->ItemImport();
        ASSERT_TRUE(import && import->UIPosition());
        StageBot bot;
        int left = 60 * 120;
        const auto& condition = scene->Stage()->Goal()->Model()->Condition();
        for (; left > 0 && condition && !condition->IsCompleted(); --left) run.Step();
        bot.Stop();
        // The camera follows the player: he stands beside the goal's import point, not in it.
        const Engine::Vector3 beside = import->transform()->position() + Engine::Vector3(2.2f, 0, 0);
        scene->Player()->transform()->SetPosition(beside);
        run.Step(90);
        ASSERT_GT(left, 0) << "the goal never opened";
        ASSERT_EQ(scene->State(), MainGameScene::GameState::Main);

        // The goal's list is the one pinned nearest to the goal's label anchor.
        const Engine::Vector3 pin = scene->mainCamera->WorldToScreenPoint(import->UIPosition()->position());
        MainUI* ui = MainGameUiScene::Instance()->Main();
        ImportItemList* nearest = nullptr;
        float best = 1e9f;
        for (auto* list : ui->ImportItemListRoot()->gameObject()->GetComponentsInChildren<ImportItemList>()) {
            const Engine::Rect at = HudArea::ScreenRectOf(list->GetComponent<Engine::RectTransform>());
            const float d = glm::distance(Engine::Vector2(at.x, at.y), Engine::Vector2(pin.x, pin.y));
            if (d < best) best = d, nearest = list;
        }
        ASSERT_TRUE(nearest);
        bool drawn = false;
        for (int i = 0; i < nearest->transform()->childCount(); ++i)
            drawn = drawn || nearest->transform()->GetChild(i)->gameObject()->activeSelf();
        EXPECT_TRUE(drawn) << "the goal's price is hidden under the HUD";
        // Delivering, the player sees the whole vehicle and its card, none of it under the HUD
        // (the camera goes as far past the plot's far edge as that takes).
        Engine::Rect vehicle = ScreenBox(*scene->mainCamera, MainGameScene::VehiclePoints(*scene->Stage()->Goal()));
        const Engine::Rect card = HudArea::DrawnScreenRect(nearest->GetComponent<Engine::RectTransform>());
        for (const auto& hud : HudArea::ScreenRects()) {
            EXPECT_FALSE(Overlap(vehicle, hud)) << "the vehicle (" << vehicle.x << ", " << vehicle.y << ", " << vehicle.width
                                                << "x" << vehicle.height << ") is under the HUD at (" << hud.x << ", " << hud.y
                                                << ", " << hud.width << "x" << hud.height << ")";
            EXPECT_FALSE(Overlap(card, hud)) << "the goal's card is under the HUD";
        }
    }
}

// The settings panel opens over a dimmed screen: the dim covers the whole screen and takes the
// touches meant for the HUD under it, and the panel lies inside the screen, clear of the banner strip.
TEST(ScreenFramingTest, TheSettingsPanelOpensOverADimmedScreen) {
    for (const auto& s : kScreens) {
        SCOPED_TRACE(s.Name());
        GameRun run(s, 0, "settings-" + s.Name(), false);
        ASSERT_TRUE(run.Boot());
        ASSERT_TRUE(run.UntilPlaying());
        auto* settings = Engine::FindObjectOfType<SettingsPopup>();
        ASSERT_TRUE(settings && settings->Backdrop() && settings->Panel());
        EXPECT_FALSE(settings->Backdrop()->activeInHierarchy());
        run.Tap(*settings->OpenButton());
        ASSERT_TRUE(settings->IsShown());
        run.Step();
        ASSERT_TRUE(settings->Backdrop()->activeInHierarchy());
        // The game may lower the resolution of a very sharp screen.
        const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
        const Engine::Vector4 dim = GameRun::ScreenBounds(*settings->Backdrop()->transform());
        EXPECT_TRUE(dim.x <= 0.5f && dim.y <= 0.5f && dim.z >= w - 0.5f && dim.w >= h - 0.5f)
            << "the dim spans (" << dim.x << ", " << dim.y << ")-(" << dim.z << ", " << dim.w << ")";
        const Engine::Vector4 panel = GameRun::ScreenBounds(*settings->Panel()->transform());
        EXPECT_TRUE(panel.x >= 0 && panel.y >= 0 && panel.z <= w && panel.w <= h)
            << "the panel spans (" << panel.x << ", " << panel.y << ")-(" << panel.z << ", " << panel.w << ")";
        Engine::Transform* strip = run.rt->Find("BannerAreaCanvas")->transform()->Find("BannerArea");
        ASSERT_TRUE(strip);
        const Engine::Rect banner = HudArea::ScreenRectOf(strip->GetComponent<Engine::RectTransform>());
        EXPECT_GE(panel.y, banner.yMax()) << "the panel reaches into the banner strip";
        run.Shoot("settings");

        // The gear button lies under the dim now: a tap on it reaches the dim, not the button.
        run.Step(BasePopup::ClickThrottleFrames);
        run.Tap(*settings->OpenButton());
        EXPECT_TRUE(settings->IsShown()) << "a tap through the dim closed the panel";
        run.Tap(*settings->CloseButton());
        EXPECT_FALSE(settings->IsShown());
        EXPECT_FALSE(settings->Backdrop()->activeInHierarchy());
    }
}

// A phone turned while it plays (or a window resized) lays the game out as a start in the new
// shape would: the banner strip, the HUD's safe area and the framing follow, nothing stays sized
// for the shape it started in.
TEST(ScreenFramingTest, ATurnedScreenLooksLikeAStartInThatShape) {
    struct Layout {
        Engine::Rect banner, safeArea;
    };
    auto layoutOf = [](GameRun& run) {
        Engine::GameObject* canvasRoot = run.rt->Find("BannerAreaCanvas");
        Engine::Transform* strip = canvasRoot ? canvasRoot->transform()->Find("BannerArea") : nullptr;
        MainUI* ui = MainGameUiScene::Instance() ? MainGameUiScene::Instance()->Main() : nullptr;
        Engine::Transform* safe = ui ? ui->transform()->Find("SafeArea") : nullptr;
        EXPECT_TRUE(strip && safe);
        Layout l;
        if (strip) l.banner = HudArea::ScreenRectOf(strip->GetComponent<Engine::RectTransform>());
        if (safe) l.safeArea = HudArea::ScreenRectOf(safe->GetComponent<Engine::RectTransform>());
        return l;
    };
    auto expectSame = [](const Engine::Rect& got, const Engine::Rect& want, const char* what) {
        EXPECT_NEAR(got.x, want.x, 1.f) << what;
        EXPECT_NEAR(got.y, want.y, 1.f) << what;
        EXPECT_NEAR(got.width, want.width, 1.f) << what;
        EXPECT_NEAR(got.height, want.height, 1.f) << what;
    };
    // A phone's shape (taller than the reference resolution, so the banner's scaler matches the
    // width in portrait and the height in landscape).
    const GameRun::Screen portrait{780, 1688, 0, 0}, landscape{1688, 780, 0, 0};
    Layout fresh[2];
    for (int i = 0; i < 2; ++i) {
        GameRun run(i == 0 ? portrait : landscape, 0, "turn-fresh-" + std::to_string(i), false);
        ASSERT_TRUE(run.Boot());
        ASSERT_TRUE(run.UntilPlaying());
        run.Step(90);
        fresh[i] = layoutOf(run);
    }

    GameRun run(portrait, 0, "turned", false);
    ASSERT_TRUE(run.Boot());
    MainGameScene* scene = run.UntilPlaying();
    ASSERT_TRUE(scene);
    run.Step(30);
    for (int turn : {1, 0}) {
        const GameRun::Screen& shape = turn == 1 ? landscape : portrait;
        SCOPED_TRACE("turned to " + shape.Name());
        run.screen = shape;
        Engine::Screen::SetPlatformSize(shape.width, shape.height);
        run.Step(90);  // the camera settles on the new framing
        const Layout now = layoutOf(run);
        expectSame(now.banner, fresh[turn].banner, "the banner strip");
        expectSame(now.safeArea, fresh[turn].safeArea, "the HUD's safe area");
        auto* camera = scene->mainCamera.Get();
        ASSERT_TRUE(camera);
        ExpectDrawnInView(*camera, *scene->Player()->gameObject(), shape, "the player");
        run.Shoot("turned");
    }
}
