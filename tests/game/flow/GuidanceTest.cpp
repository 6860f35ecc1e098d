// The guide to the next useful place: an arrow at the screen's edge toward a place off screen
// (never over the HUD), a bouncing marker over a place on screen; the place is the pile while the
// player carries nothing the open points want, then the point that wants what he carries.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/gimmicks/GimmickModel.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/ui/GuideArrow.h"
#include "tarn/game/ui/HudArea.h"
#include "tarn/game/ui/LockedGimmickUI.h"
#include "tarn/game/ui/MainGameUiScene.h"
#include "tarn/game/ui/MainUI.h"
#include "GameRun.h"

using namespace Tarn;

namespace {

bool Overlap(const Engine::Rect& a, const Engine::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

float AngleBetween(float a, float b) {
    float d = std::fmod(std::abs(a - b), 360.f);
    return d > 180 ? 360 - d : d;
}

}  // namespace

TEST(GuidanceTest, TheArrowPointsAtEachPlaceOffScreenAndGivesWayToTheMarkerOnScreen) {
    for (const GameRun::Screen& shape : {GameRun::Screen{720, 1280}, GameRun::Screen{1080, 2340, 96, 60}, GameRun::Screen{1280, 720}}) {
        SCOPED_TRACE(shape.Name());
        GameRun run(shape, 0, "guide" + shape.Name(), false);
        ASSERT_TRUE(run.Boot());
        MainGameScene* scene = run.UntilPlaying();
        ASSERT_TRUE(scene);
        GuideArrow* guide = MainGameUiScene::Instance()->Main()->Guide();
        ASSERT_TRUE(guide);
        Engine::Camera* camera = scene->mainCamera.Get();
        const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
        const Engine::Rect free = GuideArrow::FreeRect(w, h, guide->ArrowPixels());
        const Engine::Vector2 centre{free.x + free.width / 2, free.y + free.height / 2};
        // The screen less the bands along its edges that the HUD's cards reach into.
        const ScreenInsets bands = HudArea::Insets(w, h);
        const Engine::Rect visible{0, bands.bottom, w, h - bands.top - bands.bottom};
        // Depth of the plot's middle, so the places stand about where the game's things stand.
        const float depth = camera->WorldToScreenPoint(scene->Stage()->Goal()->transform()->position()).z;
        Engine::Transform* place = Engine::GameObject::Create("Place")->transform();

        struct Case { float u, v; bool onScreen; const char* what; };
        const Case cases[] = {
            {0.5f, 0.5f, true, "middle"},         {0.3f, 0.35f, true, "lower left, inside"},
            {-0.4f, 0.5f, false, "left"},        {1.4f, 0.5f, false, "right"},
            {0.5f, 1.5f, false, "above"},        {0.5f, -0.5f, false, "below"},
            {1.6f, 1.6f, false, "upper right"},  {-0.6f, -0.3f, false, "lower left"},
            {0.5f, 0.985f, false, "under the top of the HUD"},
        };
        // Just inside what the HUD leaves, at each edge: still the marker.
        const Case edges[] = {
            {(visible.xMin() + 8) / w, 0.5f, true, "at the left edge"},
            {0.5f, (visible.yMin() + 8) / h, true, "at the bottom edge"},
            {(visible.xMax() - 8) / w, (visible.yMax() - 8) / h, true, "in the upper right corner"},
        };
        std::vector<Case> all(std::begin(cases), std::end(cases));
        all.insert(all.end(), std::begin(edges), std::end(edges));
        // Beside the lowest card of the top band, in the band but under no card: in view, so the
        // marker (which then hangs clear of the cards) and no arrow.
        Engine::Rect lowest{0, h, 0, 0};
        for (const Engine::Rect& r : HudArea::ScreenRects())
            if (r.yMin() + r.height / 2 > h / 2 && r.yMin() < lowest.yMin()) lowest = r;
        const Engine::Vector2 beside{lowest.xMax() + 0.08f * w, lowest.yMin() + 0.2f * lowest.height};
        ASSERT_GT(beside.y, visible.yMax()) << "the place is in the band";
        ASSERT_FALSE(HudArea::Covers({beside.x, beside.y, 1, 1})) << "the place is under no card";
        all.push_back({beside.x / w, beside.y / h, true, "beside a card of the top band"});
        for (const Case& c : all) {
            SCOPED_TRACE(c.what);
            const Engine::Vector3 screen{c.u * w, c.v * h, depth};
            place->SetPosition(camera->ScreenToWorldPoint(screen));
            guide->SetFixedTarget(place, 1);
            run.Step(2);
            EXPECT_EQ(guide->IsArrowShown(), !c.onScreen);
            EXPECT_EQ(guide->IsMarkerShown(), c.onScreen);
            if (c.onScreen) {
                const Engine::Rect drawn = HudArea::DrawnScreenRect(guide->Marker());
                for (const auto& hud : HudArea::ScreenRects()) EXPECT_FALSE(Overlap(drawn, hud)) << "the marker is over the HUD " << drawn.x << "," << drawn.y << " " << drawn.width << "x" << drawn.height << " hud " << hud.x << "," << hud.y << " " << hud.width << "x" << hud.height << " rect " << HudArea::ScreenRectOf(guide->Marker()).y;
                continue;
            }
            const Engine::Vector2 want = Engine::Vector2(screen.x, screen.y) - centre;
            EXPECT_LT(AngleBetween(guide->ArrowAngle(), glm::degrees(std::atan2(want.y, want.x))), 2.f);
            const Engine::Rect drawn = HudArea::DrawnScreenRect(guide->Arrow());
            EXPECT_TRUE(drawn.xMin() >= 0 && drawn.yMin() >= 0 && drawn.xMax() <= w && drawn.yMax() <= h)
                << "the arrow stays on screen: " << drawn.x << "," << drawn.y << " " << drawn.width << "x" << drawn.height;
            for (const auto& hud : HudArea::ScreenRects()) EXPECT_FALSE(Overlap(drawn, hud)) << "the arrow is over the HUD";
        }
        place->SetPosition(camera->ScreenToWorldPoint({1.6f * w, 1.6f * h, depth}));
        run.Shoot("guide-arrow");
        guide->SetFixedTarget(nullptr, 0);

        // Empty-handed the guide shows the stage's pile; with bills, the point that wants them.
        run.Step(2);
        ItemStockController* pile = scene->Stage()->DefaultItemStock();
        ASSERT_TRUE(pile);
        EXPECT_EQ(guide->CurrentTarget().where, pile->transform());
        EXPECT_EQ(guide->CurrentTarget().itemType, 1);
        PlayerController* hero = scene->Player();
        hero->transform()->SetPosition(pile->transform()->position());
        const auto& carried = hero->Model()->ItemStock();
        for (int i = 0; i < 600 && carried->Quantity() < 3; ++i) run.Step();
        ASSERT_GE(carried->Quantity(), 3);
        run.Step(2);
        ASSERT_TRUE(guide->CurrentTarget().where);
        auto* point = guide->CurrentTarget().where->gameObject()->GetComponent<ItemImportController>();
        ASSERT_TRUE(point) << "carrying bills, the guide shows where to pay them";
        EXPECT_TRUE(point->Model() && !point->Model()->IsCompleted());
    }
}

// Each installation still locked shows its ghost with what unlocks it; built or open ones show none.
TEST(GuidanceTest, LockedInstallationsShowAGhostWithWhatUnlocksThem) {
    GameRun run({720, 1280}, 4, "ghosts", false);
    ASSERT_TRUE(run.Boot());
    MainGameScene* scene = run.UntilPlaying();
    ASSERT_TRUE(scene);
    run.Step(2);
    MainUI* ui = MainGameUiScene::Instance()->Main();
    auto ghosts = ui->LockedGimmickRoot()->gameObject()->GetComponentsInChildren<LockedGimmickUI>(true);
    int locked = 0;
    for (GimmickControllerBase* g : scene->Stage()->Gimmicks()) {
        if (!g->Model() || g->Model()->Type() == GimmickType::Goal) continue;
        SCOPED_TRACE(g->gameObject()->Name());
        LockedGimmickUI* ghost = nullptr;
        for (auto* candidate : ghosts)
            if (candidate->gameObject()->Name() == "Locked " + g->gameObject()->Name()) ghost = candidate;
        if (!g->Model()->IsLocked()) {
            EXPECT_TRUE(!ghost || !ghost->IsShown()) << "an open installation has no ghost";
            continue;
        }
        const std::string what = LockedGimmickUI::UnlockText(g->Model()->Condition().get());
        if (what.empty()) {
            EXPECT_TRUE(!ghost || !ghost->IsShown()) << "nothing on this stage unlocks it: no ghost";
            continue;
        }
        ASSERT_TRUE(ghost);
        EXPECT_TRUE(ghost->IsShown());
        ++locked;
        EXPECT_NE(ghost->Caption()->text().find(what), std::string::npos) << ghost->Caption()->text();
        const Engine::Rect outline = HudArea::ScreenRectOf(ghost->Outline());
        EXPECT_GT(outline.width, 20);
        EXPECT_GT(outline.height, 10);
    }
    EXPECT_GT(locked, 0) << "stage 5 starts with locked installations";
}
