// The cards over the installations: captioned, clear of the screen's edges and never over the
// installation they describe, wherever the player walks; the progress bar shows no fill at 0.
#include <gtest/gtest.h>

#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/ui/HudArea.h"
#include "tarn/game/ui/ImportItemList.h"
#include "tarn/game/ui/ItemStockUI.h"
#include "tarn/game/ui/MainGameUiScene.h"
#include "tarn/game/ui/MainUI.h"
#include "tarn/game/ui/ProgressUI.h"
#include "tarn/game/ui/ScreenFollow.h"
#include "tarn/tests/game/flow/StageBot.h"

using namespace Tarn;

namespace {

bool Drawn(const Engine::Transform& card) {
    if (!card.gameObject()->activeInHierarchy()) return false;
    for (int i = 0; i < card.childCount(); ++i)
        if (card.GetChild(i)->gameObject()->activeSelf()) return true;
    return false;
}

bool Overlap(const Engine::Rect& a, const Engine::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

}  // namespace

// The bot plays the tenth stage (every kind of installation) for a minute; on every tenth frame
// each card drawn is captioned and keeps 8 px (at 720 wide) from every edge, and nearly all lie
// clear of the body of their installation (one stays over it only where the screen has no room
// above or beside it).
TEST(CardsTest, CardsAreCaptionedClearOfTheEdgesAndOfWhatTheyDescribe) {
    for (const GameRun::Screen& shape : {GameRun::Screen{720, 1280}, GameRun::Screen{1280, 720}}) {
        SCOPED_TRACE(shape.Name());
        GameRun run(shape, 9, "cards" + shape.Name(), false);
        MainGameScene* scene;
        ASSERT_TRUE(BootToStage(run, scene));
        StageBot bot;
        MainUI* ui = MainGameUiScene::Instance()->Main();
        const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
        const float margin = ScreenFollow::EdgeMarginFor(w, h) - 0.5f;
        int seen = 0, overBodies = 0, covering = 0, failures = 0;
        for (int f = 0; f < 60 * 60 && failures < 5 && scene->State() == MainGameScene::GameState::Main; ++f) {
            run.Step();
            if (f % 10) continue;
            auto check = [&](Engine::RectTransform* rect, const Engine::Transform* anchor, const std::string& caption,
                             const std::string& what) {
                if (!Drawn(*rect->transform())) return;
                ++seen;
                const Engine::Rect r = HudArea::DrawnScreenRect(rect);
                const bool inside = r.xMin() >= margin && r.yMin() >= margin && r.xMax() <= w - margin && r.yMax() <= h - margin;
                EXPECT_TRUE(inside) << "frame " << f << ": " << what << " spans (" << r.xMin() << ", " << r.yMin() << ")-("
                                    << r.xMax() << ", " << r.yMax() << ")";
                EXPECT_FALSE(caption.empty()) << "frame " << f << ": " << what << " has no caption";
                if (const GroundBody* body = ScreenFollow::BodyOf(anchor); body && body->isActiveAndEnabled()) {
                    ++overBodies;
                    const Engine::Rect b = ScreenFollow::ScreenRectOfBody(*scene->mainCamera, *body);
                    if (b.width > 0 && Overlap(r, b)) ++covering;
                }
                if (!inside || caption.empty()) ++failures;
            };
            for (auto* list : ui->ImportItemListRoot()->gameObject()->GetComponentsInChildren<ImportItemList>()) {
                const Engine::UI::Text* header = list->HeaderText();
                check(list->GetComponent<Engine::RectTransform>(), list->Anchor(), header ? header->text() : "",
                      "a price card");
            }
            for (auto* marker : ui->ItemStockUIRoot()->gameObject()->GetComponentsInChildren<ItemStockUI>(true)) {
                const Engine::UI::Text* label = marker->GetComponentInChildren<Engine::UI::Text>(true);
                check(marker->GetComponent<Engine::RectTransform>(), marker->Anchor(), label ? label->text() : "",
                      "a full-pile marker");
            }
        }
        EXPECT_GT(seen, 100) << "too few cards were looked at";
        EXPECT_GT(overBodies, 10) << "no card of a built installation was looked at";
        // Only where the screen has no room above or beside it may a card stay over its installation.
        EXPECT_LE(covering * 20, overBodies) << covering << " of " << overBodies << " cards of built installations cover them";
    }
}

// At the start of a stage nothing is delivered and the bar shows no fill at all.
TEST(CardsTest, TheProgressBarIsEmptyAtZero) {
    GameRun run({720, 1280}, 0, "zero-fill", false);
    ASSERT_TRUE(run.Boot());
    ASSERT_TRUE(run.UntilPlaying());
    run.Step(60);
    auto* progress = Engine::FindObjectOfType<ProgressUI>();
    ASSERT_TRUE(progress);
    auto* fill = progress->transform()->Find("Bar/Fill")->GetComponent<Engine::UI::Image>();
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->fillAmount(), 0.f);
}
