// Floating labels while a stage is played: the goal's price shows whenever the goal is on screen
// (also while the player pays into it, counting down), and no label covers the hero or another
// label.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tarn/engine/ui/Text.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/gimmicks/GimmickGoalController.h"
#include "tarn/game/gimmicks/GimmickModel.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/ui/GuideArrow.h"
#include "tarn/game/ui/HudArea.h"
#include "tarn/game/ui/ImportItemList.h"
#include "tarn/game/ui/ImportItemListItem.h"
#include "tarn/game/ui/LockedGimmickUI.h"
#include "tarn/game/ui/MainGameUiScene.h"
#include "tarn/game/ui/MainUI.h"
#include "tarn/tests/game/flow/StageBot.h"

using namespace Tarn;

namespace {

bool Overlap(const Engine::Rect& a, const Engine::Rect& b, float margin = 0) {
    return a.xMin() + margin < b.xMax() && b.xMin() + margin < a.xMax() && a.yMin() + margin < b.yMax() &&
           b.yMin() + margin < a.yMax();
}

// What of a list is drawn: the list is active and its content is not hidden under the HUD.
bool Drawn(const ImportItemList& list) {
    if (!list.gameObject()->activeInHierarchy()) return false;
    for (int i = 0; i < list.transform()->childCount(); ++i)
        if (list.transform()->GetChild(i)->gameObject()->activeSelf()) return true;
    return false;
}

std::vector<ImportItemList*> Lists() {
    MainUI* ui = MainGameUiScene::Instance()->Main();
    return ui->ImportItemListRoot()->gameObject()->GetComponentsInChildren<ImportItemList>(true);
}

ImportItemList* ListOf(const Engine::Transform* anchor) {
    for (auto* list : Lists())
        if (list->Anchor() == anchor) return list;
    return nullptr;
}

// The still-wanted counts the list shows, summed over its entries.
int ShownWanted(const ImportItemList& list) {
    int sum = 0;
    for (auto* entry : list.gameObject()->GetComponentsInChildren<ImportItemListItem>()) {
        if (!entry->gameObject()->activeInHierarchy() || !entry->Count()) continue;
        sum += std::stoi(entry->Count()->text());
    }
    return sum;
}

// The hero's screen rectangle: his feet to the top of his head, as wide as a third of that.
Engine::Rect HeroRect(const Engine::Camera& camera, const PlayerController& hero) {
    const Engine::Vector3 feet = camera.WorldToScreenPoint(hero.transform()->position());
    const Engine::Vector3 head = camera.WorldToScreenPoint(hero.transform()->position() + Engine::Vector3(0, 1.6f, 0));
    const float h = std::abs(head.y - feet.y);
    return {std::min(feet.x, head.x) - h / 6, std::min(feet.y, head.y), std::abs(head.x - feet.x) + h / 3, h};
}

// The hero stands at `where` (a pile or a pay point) when he is inside the place where it takes
// or gives items.
bool StandsAt(const PlayerController& hero, const Engine::Transform* where) {
    if (!where) return false;
    const Engine::Collider* area = nullptr;
    if (auto* pile = where->gameObject()->GetComponent<ItemStockController>()) area = pile->Collider();
    else if (auto* point = where->gameObject()->GetComponent<ItemImportController>(); point && !point->Colliders().empty())
        area = point->Colliders().front().Get();
    if (!area) return false;
    const Engine::Bounds b = area->bounds();
    const Engine::Vector3 at = hero.transform()->position();
    return at.x >= b.min().x && at.x <= b.max().x && at.z >= b.min().z && at.z <= b.max().z;
}

bool OnScreen(const Engine::Vector3& p, const GameRun::Screen& s) {
    return p.z > 0 && p.x >= 0 && p.x <= s.width && p.y >= 0 && p.y <= s.height;
}

}  // namespace

// Stage 5 wants bills and gold: a two-row price. In every shape of screen it shows while the goal
// is in view, and while the player pays into it it stays and counts down.
TEST(LabelsInPlayTest, TheGoalsTwoRowPriceShowsInEveryShapeAndWhilePaying) {
    const std::vector<GameRun::Screen> screens = {{1280, 720}, {1280, 1000}, {1600, 720}, {720, 1280}};
    for (const auto& shape : screens) {
        SCOPED_TRACE(shape.Name());
        GameRun run(shape, 4, "goal-two-rows" + shape.Name(), false);
        MainGameScene* scene;
        ASSERT_TRUE(BootToStage(run, scene));
        ASSERT_EQ(scene->Stage()->Model()->Id(), 5);
        GimmickGoalController* goal = scene->Stage()->Goal();
        ItemImportController* import = goal->ItemImport();
        ASSERT_TRUE(import && import->UIPosition());
        ImportItemList* list = ListOf(import->UIPosition());
        ASSERT_TRUE(list) << "the goal has a price list";
        ASSERT_GE(goal->Model()->ItemImport()->Items().size(), 2u) << "stage 5 wants two kinds";

        StageBot bot;
        int openFrames = 0, inView = 0, hidden = 0, payingFrames = 0, payingHidden = 0, lastShown = -1, countedDown = 0;
        const auto& condition = goal->Model()->Condition();
        for (int frame = 0; frame < 60 * 300 && scene->State() == MainGameScene::GameState::Main; ++frame) {
            run.Step();
            const auto& model = goal->Model()->ItemImport();
            if (!condition || !condition->IsCompleted() || !model || model->IsCompleted()) continue;
            // The list shows from the frame after the goal opens.
            if (++openFrames < 2) continue;
            const Engine::Vector3 pin = scene->mainCamera->WorldToScreenPoint(import->UIPosition()->position());
            if (!OnScreen(pin, shape)) continue;
            ++inView;
            const bool drawn = Drawn(*list);
            if (!drawn) ++hidden;
            if (model->IsInPlayer()) {
                ++payingFrames;
                if (!drawn) ++payingHidden;
                if (drawn) {
                    const int wanted = ShownWanted(*list);
                    if (lastShown >= 0 && wanted < lastShown) ++countedDown;
                    lastShown = wanted;
                }
            }
        }
        EXPECT_GT(inView, 0) << "the goal was never in view while open";
        EXPECT_EQ(hidden, 0) << "of " << inView << " frames with the open goal in view";
        EXPECT_GT(payingFrames, 0) << "the player never paid into the goal";
        EXPECT_EQ(payingHidden, 0) << "of " << payingFrames << " frames paying";
        EXPECT_GT(countedDown, 0) << "the price counts down while the player pays";
    }
}

// In a played stage no drawn label lies over the hero, and no two drawn labels (prices and the
// ghosts' cards) overlap; the guide's marker keeps off every card, and the guide keeps off the
// hero while he stands where it points.
TEST(LabelsInPlayTest, LabelsNeverCoverTheHeroOrEachOther) {
    const std::vector<GameRun::Screen> screens = {{1280, 720}, {720, 1280}};
    for (int clears : {0, 4}) {
        for (const auto& shape : screens) {
            SCOPED_TRACE(shape.Name() + " stage " + std::to_string(clears + 1));
            GameRun run(shape, clears, "label-overlap" + std::to_string(clears) + shape.Name(), false);
            MainGameScene* scene;
            ASSERT_TRUE(BootToStage(run, scene));
            StageBot bot;
            MainUI* ui = MainGameUiScene::Instance()->Main();
            GuideArrow* guide = ui->Guide();
            ASSERT_TRUE(guide);
            int overHero = 0, overEachOther = 0, markerOverCard = 0, guideOverHeroAtPlace = 0, frames = 0, atPlace = 0,
                ghosts = 0, markers = 0;
            for (int frame = 0; frame < 60 * 120 && scene->State() == MainGameScene::GameState::Main; ++frame) {
                run.Step();
                if (frame % 6) continue;
                ++frames;
                const Engine::Rect hero = HeroRect(*scene->mainCamera, *scene->Player());
                std::vector<Engine::Rect> drawn;
                for (auto* list : Lists())
                    if (Drawn(*list)) drawn.push_back(HudArea::DrawnScreenRect(list->GetComponent<Engine::RectTransform>()));
                for (auto* ghost : ui->LockedGimmickRoot()->gameObject()->GetComponentsInChildren<LockedGimmickUI>())
                    if (ghost->Card()->gameObject()->activeInHierarchy() && ghost->Caption()->gameObject()->activeInHierarchy()) {
                        drawn.push_back(HudArea::DrawnScreenRect(ghost->Card()));
                        ++ghosts;
                    }
                for (std::size_t i = 0; i < drawn.size(); ++i) {
                    if (Overlap(drawn[i], hero, 2)) ++overHero;
                    for (std::size_t j = i + 1; j < drawn.size(); ++j)
                        if (Overlap(drawn[i], drawn[j], 2)) ++overEachOther;
                }
                if (guide->IsMarkerShown()) {
                    ++markers;
                    const Engine::Rect marker = HudArea::DrawnScreenRect(guide->Marker());
                    for (const Engine::Rect& card : drawn)
                        if (Overlap(marker, card, 2)) ++markerOverCard;
                }
                if (StandsAt(*scene->Player(), guide->CurrentTarget().where)) {
                    ++atPlace;
                    for (Engine::RectTransform* shown : {guide->Marker(), guide->Arrow()})
                        if (shown->gameObject()->activeInHierarchy() && Overlap(HudArea::DrawnScreenRect(shown), hero, 2))
                            ++guideOverHeroAtPlace;
                }
            }
            EXPECT_GT(frames, 0);
            EXPECT_EQ(overHero, 0) << "label over the hero, of " << frames << " frames looked at";
            EXPECT_EQ(overEachOther, 0) << "labels over each other, of " << frames << " frames looked at (" << ghosts
                                        << " with a ghost's card)";
            EXPECT_GT(markers, 0);
            EXPECT_EQ(markerOverCard, 0) << "the guide's marker over a card, of " << markers << " frames with the marker";
            EXPECT_GT(atPlace, 0) << "the hero never stood where the guide points";
            EXPECT_EQ(guideOverHeroAtPlace, 0) << "the guide over the hero standing where it points, of " << atPlace << " frames";
        }
    }
}

// Every payment into a shown list rises as "+N" beside it, big enough to read on a phone, and every
// build or level-up says so over the installation.
TEST(LabelsInPlayTest, EveryPaymentShowsItsGainAndEveryLevelUpSaysSo) {
    GameRun run({720, 1280}, 0, "gains", false);
    MainGameScene* scene;
    ASSERT_TRUE(BootToStage(run, scene));
    Engine::Transform* root = MainGameUiScene::Instance()->Main()->ImportItemListRoot();
    StageBot bot;
    std::vector<Engine::Ref<Engine::GameObject>> seen;
    auto isNew = [&](Engine::GameObject* go) {
        for (const auto& s : seen)
            if (s.Get() == go) return false;
        seen.emplace_back(go);
        return true;
    };
    std::vector<std::pair<const ItemImportModel*, int>> paid;
    auto paidInto = [&](const ImportItemList& list, const ItemImportModel* model) {
        int now = 0;
        for (const auto& item : model->Items()) now += item->Quantity();
        for (auto& [m, n] : paid)
            if (m == model) {
                const int gain = now - n;
                n = now;
                return gain;
            }
        paid.emplace_back(model, now);
        return 0;
    };
    int payments = 0, gains = 0, levelups = 0, small = 0;
    for (int frame = 0; frame < 60 * 120 && scene->State() == MainGameScene::GameState::Main; ++frame) {
        run.Step();
        for (GimmickControllerBase* g : scene->Stage()->Gimmicks()) {
            if (!g->Model() || !g->Model()->ItemImport() || !g->ItemImport()) continue;
            ImportItemList* list = ListOf(g->ItemImport()->UIPosition());
            if (!list) continue;
            const int gain = paidInto(*list, g->Model()->ItemImport().get());
            if (gain > 0 && Drawn(*list)) ++payments;
        }
        for (int i = 0; i < root->childCount(); ++i) {
            Engine::GameObject* child = root->GetChild(i)->gameObject();
            if (child->GetComponent<ImportItemList>() || !isNew(child)) continue;
            auto* text = child->GetComponent<Engine::UI::Text>();
            ASSERT_TRUE(text);
            if (child->Name() == "Gain") {
                ++gains;
                EXPECT_EQ(text->text().rfind("+", 0), 0u) << text->text();
            } else if (child->Name() == "Levelup") {
                ++levelups;
                EXPECT_TRUE(text->text() == "BUILT!" || text->text() == "LEVEL UP!") << text->text();
            }
            // Readable on a 720 px wide phone: at least 4 % of the screen's width tall.
            if (child->activeSelf() && HudArea::ScreenRectOf(child->GetComponent<Engine::RectTransform>()).height < 0.04f * 720)
                ++small;
        }
    }
    EXPECT_GT(payments, 10);
    EXPECT_EQ(gains, payments) << "one \"+N\" per payment";
    EXPECT_GE(levelups, 1) << "the first build says so";
    EXPECT_EQ(small, 0);
}
