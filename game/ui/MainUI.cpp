/*
 * Fills the main UI for a stage: progress bar, import lists, full-pile markers, ghosts of locked
 * installations, guide, tutorial and the player's item row. Initialize must come before StartGame,
 * which hands the stored cameras to what it builds. Lists, markers and ghosts are cleared and
 * rebuilt at each start, while the ghost root, guide and tutorial are made once and reused. The
 * bar and the row then keep themselves current through watches on the models.
 */
#include "tarn/game/ui/MainUI.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Watch.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/gimmicks/GimmickGoalController.h"
#include "tarn/game/gimmicks/GimmickGoldController.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/stage/PlayerModel.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/ui/GuideArrow.h"
#include "tarn/game/ui/ImportItemList.h"
#include "tarn/game/ui/ItemStockUI.h"
#include "tarn/game/ui/LockedGimmickUI.h"
#include "tarn/game/ui/PlayerItemListItem.h"
#include "tarn/game/ui/ProgressUI.h"
#include "tarn/game/ui/ScreenFollow.h"
#include "tarn/game/ui/TutorialGuide.h"
#include "tarn/game/ui/UiChildren.h"

namespace Tarn {

namespace {

// Where an import point's list hangs: its label anchor, else the point itself.
Engine::Transform* AnchorOf(const ItemImportController* point) {
    if (!point) return nullptr;
    if (Engine::Transform* anchor = point->UIPosition()) return anchor;
    return point->transform();
}

}  // namespace

// Only stores the cameras. Labels receive them when they are built, so a later call doesn't reach
// labels already on screen.
void MainUI::Initialize(Engine::Camera* main, Engine::Camera* ui) {
    mainCamera = main;
    uiCamera = ui;
}

// The returned handle covers the player's row alone. The progress watch and the hero avoidance are
// held by this component and replaced at the next start.
Engine::Disposable MainUI::StartGame(StageController* stage, std::shared_ptr<const PlayerModel> player) {
    // Clearing comes before the stage check, so a start without a stage doesn't leave the former
    // stage's labels standing.
    DestroyChildren(importItemListRoot.Get());
    DestroyChildren(itemStockUIRoot.Get());
    if (!stage) {
        Engine::Log::Error("MainUI.StartGame: there is no stage");
        return Engine::Disposable::Empty();
    }

    ShowProgress(stage);

    // Labels step aside from the hero rather than hide him.
    heroAvoid.Dispose();
    // Stays null when the stage has no player root or no controller under it. The labels then have
    // no hero to avoid, and the guide and tutorial are given null.
    PlayerController* hero = nullptr;
    if (Engine::Transform* root = stage->PlayerRoot()) {
        if ((hero = root->gameObject()->GetComponentInChildren<PlayerController>())) {
            heroAvoid = ScreenFollow::Avoid(mainCamera.Get(), hero->transform(), HeroHeight);
            AddDisposable(heroAvoid);
        }
    }
    if (Engine::Transform* listRoot = importItemListRoot.Get()) {
        for (GimmickControllerBase* gimmick : stage->Gimmicks()) {
            if (!gimmick || !gimmick->Model()) continue;
            Engine::Transform* anchor = AnchorOf(gimmick->ItemImport());
            // A gimmick without an import point has nowhere to hang a list and is passed over.
            if (!anchor) continue;
            const auto& listTemplate =
                gimmick->Model()->IsUseLevelupUI() ? importItemListLevelupTemplate : importItemListTemplate;
            if (auto* list = Engine::Instantiate<ImportItemList>(listTemplate, listRoot))
                list->Initialize(gimmick->Model(), mainCamera.Get(), uiCamera.Get(), anchor);
        }
        // A second pass, because a gold gimmick's energy import gets a list of its own beside any
        // list from the first pass. The cast also yields null for null entries, so they need no
        // check.
        for (GimmickControllerBase* gimmick : stage->Gimmicks()) {
            auto* gold = dynamic_cast<GimmickGoldController*>(gimmick);
            if (!gold) continue;
            Engine::Transform* anchor = AnchorOf(gold->EnergyItemImport());
            if (gold->Model() && anchor) {
                if (auto* list = Engine::Instantiate<ImportItemList>(importItemListTemplate, listRoot))
                    list->InitializeForEnergy(gold->Model(), mainCamera.Get(), uiCamera.Get(), anchor);
            }
            // The first gold controller ends the search, whether or not it got a list.
            break;
        }
    } else {
        Engine::Log::Error("MainUI: importItemListRoot is not set; no import lists are shown");
    }

    if (Engine::Transform* markerRoot = itemStockUIRoot.Get()) {
        for (ItemStockController* pile : stage->GetItemStocks()) {
            if (!pile) continue;
            if (auto* marker = Engine::Instantiate<ItemStockUI>(itemStockUITemplate, markerRoot))
                marker->Initialize(pile, mainCamera.Get(), uiCamera.Get());
        }
    } else {
        Engine::Log::Error("MainUI: itemStockUIRoot is not set; no full-pile markers are shown");
    }

    // Ghosts of the installations still locked, with what unlocks them.
    if (Engine::RectTransform* ghosts = MakeLockedRoot()) {
        // The root outlives a stage, so the ghosts of the previous one are removed before new ones
        // are added.
        DestroyChildren(ghosts->transform());
        // The lock state is tested once, here: a gimmick open at the start gets no ghost. One
        // whose condition names nothing would stay hidden, so none is built for it.
        for (GimmickControllerBase* gimmick : stage->Gimmicks())
            if (gimmick && gimmick->Model() && gimmick->Model()->IsLocked() &&
                !LockedGimmickUI::UnlockText(gimmick->Model()->Condition().get()).empty())
                LockedGimmickUI::Create(ghosts, gimmick, mainCamera.Get(), uiCamera.Get());
    }

    // The guide and the hand start after the labels above, so that each frame they are placed
    // once the labels have taken their places, and keep off them.
    if (GuideArrow* g = MakeGuide())
        g->Guide(stage, player ? player->ItemStock() : nullptr, hero ? hero->transform() : nullptr, mainCamera.Get(),
                 uiCamera.Get());
    // Created on the first start only and put one sibling after the guide, so it draws over the
    // arrow.
    if (!tutorial) {
        if (auto* self = GetComponent<Engine::RectTransform>()) {
            tutorial = TutorialGuide::Create(self);
            if (GuideArrow* g = guide.Get()) tutorial->transform()->SetSiblingIndex(g->transform()->GetSiblingIndex() + 1);
        }
    }
    if (TutorialGuide* t = tutorial.Get()) t->Begin(stage, hero, player ? player->ItemStock() : nullptr, mainCamera.Get(), uiCamera.Get());

    // Checked last, so that without a player model the stage still gets its bar, labels and guide,
    // and only the row is missing.
    if (!player) {
        Engine::Log::Error("MainUI.StartGame: there is no player model; the player's row stays empty");
        return Engine::Disposable::Empty();
    }
    return ObservePlayerItems(player->ItemStock());
}

// Returns the kept root or makes it on first use. Without a RectTransform on this object it gives
// null, and the caller skips the ghosts.
Engine::RectTransform* MainUI::MakeLockedRoot() {
    if (Engine::RectTransform* r = lockedRoot.Get()) return r;
    auto* self = GetComponent<Engine::RectTransform>();
    if (!self) return nullptr;
    // Siblings draw in index order, so taking the marker root's index puts the ghosts beneath it:
    // markers at 2 move to 3 and the ghosts take 2. Indices compare only under one parent, hence
    // the parent test below.
    Engine::RectTransform* r = Engine::RectTransform::Create("LockedGimmickRoot", self);
    r->SetLayoutValues({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    // Under the other floating labels: a ghost is ground, not news.
    if (Engine::Transform* markers = itemStockUIRoot.Get(); markers && markers->parent() == transform())
        r->transform()->SetSiblingIndex(markers->GetSiblingIndex());
    lockedRoot = r;
    return r;
}

// Made once like the ghost root, but placed after the import lists: with the lists at 3, the arrow
// goes to 4.
GuideArrow* MainUI::MakeGuide() {
    if (GuideArrow* g = guide.Get()) return g;
    auto* self = GetComponent<Engine::RectTransform>();
    if (!self) return nullptr;
    GuideArrow* g = GuideArrow::Create(self);
    // Over the floating labels, under the HUD.
    if (Engine::Transform* lists = importItemListRoot.Get(); lists && lists->parent() == transform())
        g->transform()->SetSiblingIndex(lists->GetSiblingIndex() + 1);
    guide = g;
    return g;
}

void MainUI::ShowProgress(StageController* stage) {
    // Disposed before the early returns, so the former stage's goal stops writing to the bar even
    // if no new watch follows.
    progressWatch.Dispose();
    ProgressUI* progress = progressUI.Get();
    if (!progress || !stage || !stage->Model()) return;
    progress->Initialize(stage->Model()->Id());
    GimmickGoalController* goal = stage->Goal();
    std::shared_ptr<GimmickModel> model = goal ? goal->Model() : nullptr;
    if (!model) {
        // Without a goal model there is nothing to watch, so the bar is set to 0 of 0 once.
        progress->SetBarValue(0, 0);
        return;
    }
    // Delivered over wanted, summed over the goal's kinds; a new import after a level-up counts anew.
    auto delivered = [model]() -> std::pair<std::int32_t, std::int32_t> {
        // The import is fetched through the model on every call, so one that replaces it is picked
        // up. Kinds at 3 of 10 and 5 of 5 give 8 and 15, and no import gives 0 and 0. The pair is
        // compared as a whole, so a change in either sum updates the bar.
        std::int32_t have = 0, want = 0;
        if (const auto& import = model->ItemImport()) {
            for (const auto& item : import->Items()) {
                if (!item) continue;
                have += item->Quantity();
                want += item->Max();
            }
        }
        return {have, want};
    };
    // The callback checks this Ref before use, so it does nothing once the bar is gone.
    Engine::Ref<ProgressUI> bar(progress);
    progressWatch = Engine::ObserveEveryValueChanged(this, delivered).Subscribe([bar](const std::pair<std::int32_t, std::int32_t>& v) {
        if (bar) bar->SetBarValue(v.first, v.second);
    });
    AddDisposable(progressWatch);
}

Engine::Disposable MainUI::ObservePlayerItems(std::shared_ptr<const ItemStockModel> stock) {
    if (!stock) return Engine::Disposable::Empty();
    // Only the number of entries is watched. Going from two to three rebuilds the row, while a new
    // quantity inside an entry does not.
    auto entries = [stock] { return stock->ItemList().size(); };
    auto subscription = Engine::ObserveEveryValueChanged(this, entries).Subscribe([this, stock](const std::size_t&) {
        Engine::Transform* root = playerItemRoot.Get();
        if (!root) return;
        // The row is emptied before the template check, so a missing template really leaves it
        // empty, as the log says. Otherwise each entry is made afresh in list order.
        DestroyChildren(root);
        if (!playerItemTemplate) {
            Engine::Log::Error("MainUI: playerItemTemplate is not set; the player's row stays empty");
            return;
        }
        for (const auto& item : stock->ItemList()) {
            if (auto* entry = Engine::Instantiate<PlayerItemListItem>(*playerItemTemplate, root)) entry->Initialize(item);
        }
    });
    // This component holds the subscription too, and the returned handle lets the caller stop the
    // row earlier.
    AddDisposable(subscription);
    return subscription;
}

}  // namespace Tarn
