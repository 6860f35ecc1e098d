/*
 * Turns a gimmick's model into a floating payment list by watching values rather than being called
 * on each change. One of the two initialisers starts the watches: some show or hide the object and
 * rebuild its entries, others rewrite the heading, pop rising labels, or restart the scale
 * animation. Following the anchor and scaling each hold a disposable handle that is released
 * before a new one replaces it. Popped labels are siblings of the list with subscriptions of their
 * own, so they read its place and scale but run apart from it.
 */
#include "tarn/game/ui/ImportItemList.h"

#include <tuple>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/core/Watch.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/game/data/GimmickKind.h"
#include "tarn/game/ui/HudArea.h"
#include "tarn/game/ui/ImportItemListItem.h"
#include "tarn/game/ui/ScreenFollow.h"
#include "tarn/game/ui/UiChildren.h"

namespace Tarn {

void ImportItemList::Initialize(std::shared_ptr<const GimmickModel> model, Engine::Camera* mainCamera,
                                Engine::Camera* uiCamera, Engine::Transform* gimmickRoot) {
    // Without a model no watch starts, and the object keeps whatever active state it had.
    if (!model) return;
    // The import is watched by identity as well: when a level-up replaces it while the list stays
    // shown, the entries must be those of the new level. The watch holds the import it last saw,
    // so a new one can never take its address.
    using Shown = std::tuple<bool, std::shared_ptr<const ItemImportModel>>;
    auto shownWithImport = [model] {
        std::shared_ptr<const ItemImportModel> import = model->ItemImport();
        // A model with no condition or no import counts as hidden. The import is tested here
        // before the next line moves it into the result.
        bool shown = model->Condition() && model->Condition()->IsCompleted() && import && !import->IsCompleted();
        return Shown(shown, std::move(import));
    };
    // Shared so the last report survives between calls of the subscriber. Starting from hidden
    // with no import makes a first report of "shown" build the entries.
    auto wasShown = std::make_shared<Shown>(false, nullptr);
    Engine::ObserveEveryValueChanged(this, shownWithImport)
        .Subscribe([this, wasShown](const Shown& now) {
            const auto& [shown, import] = now;
            // With import A, going from hidden to shown rebuilds, and so does swapping A for B
            // while shown. Going from shown to hidden only switches the object off and leaves the
            // old entries until the next showing.
            bool rebuild = shown && (!std::get<0>(*wasShown) || std::get<1>(*wasShown) != import);
            *wasShown = now;
            SetShown(shown);
            if (rebuild) CreateList(import, ImportItemUIType::Addable);
        })
        .AddTo(this);

    SetObservePosition(mainCamera, uiCamera, gimmickRoot);

    // Seeded with the present level, so the first report writes the heading without popping. Going
    // from 2 to 3 then pops, while falling from 3 to 1 only rewrites the heading.
    auto lastLevel = std::make_shared<std::int32_t>(model->Level());
    Engine::ObserveEveryValueChanged(this, [model] { return model->Level(); })
        .Subscribe([this, model, lastLevel](const std::int32_t& level) {
            if (auto* text = headerText.Get()) text->SetText(Heading(model->Type(), level));
            if (level > *lastLevel && !GimmickKinds::Of(model->Type()).isGoal) PopLevelup(level);
            *lastLevel = level;
        })
        .AddTo(this);
    WatchPayments([model] { return std::shared_ptr<const ItemImportModel>(model->ItemImport()); });

    // The scale watch holds on to one import, so it has to be started again for each new one.
    Engine::ObserveEveryValueChanged(this, [model] { return std::shared_ptr<const ItemImportModel>(model->ItemImport()); })
        .Subscribe([this](const std::shared_ptr<const ItemImportModel>& import) { SetObserveScale(import); })
        .AddTo(this);
}

void ImportItemList::InitializeForEnergy(std::shared_ptr<const GimmickModel> model, Engine::Camera* mainCamera,
                                         Engine::Camera* uiCamera, Engine::Transform* gimmickRoot) {
    if (!model) return;
    // A missing energy import reads the same as a stopped one: the list is not open.
    auto notStopped = [model] {
        const auto& energy = model->EnergyItemImport();
        return energy && !energy->IsStop();
    };
    // Keeps later level changes from starting a second stop watch.
    auto stopWatchStarted = std::make_shared<bool>(false);
    Engine::ObserveEveryValueChanged(this, [model] { return model->Level(); })
        .Subscribe([this, model, notStopped, stopWatchStarted](const std::int32_t& level) {
            // From the first built level on, a helicopter run (the energy import stopped) hides
            // the list and its end brings it back with the emptied counts. The watch reports at
            // once, which also builds this level's entries.
            if (level >= 1 && !*stopWatchStarted) {
                *stopWatchStarted = true;
                Engine::ObserveEveryValueChanged(this, notStopped)
                    .Subscribe([this, model](const bool& open) {
                        SetShown(open);
                        // Runs on closing as well as opening; with no energy import it just clears
                        // the entries.
                        CreateList(model->EnergyItemImport(), ImportItemUIType::Addable);
                    })
                    .AddTo(this);
                return;
            }
            // Reached below level 1, where the list hides, and on each level change after the stop
            // watch has started. Level 0 hides, level 1 starts the watch and returns, level 2
            // comes here and rebuilds.
            bool shown = level > 0 && notStopped();
            SetShown(shown);
            if (shown) CreateList(model->EnergyItemImport(), ImportItemUIType::Addable);
        })
        .AddTo(this);

    // What the payment buys: the mine's helicopter runs on it.
    if (auto* text = headerText.Get()) text->SetText("ENERGY");
    SetObservePosition(mainCamera, uiCamera, gimmickRoot);

    Engine::ObserveEveryValueChanged(this,
                                     [model] { return std::shared_ptr<const ItemImportModel>(model->EnergyItemImport()); })
        .Subscribe([this](const std::shared_ptr<const ItemImportModel>& import) { SetObserveScale(import); })
        .AddTo(this);
}

std::string ImportItemList::Heading(GimmickType type, std::int32_t level) {
    // `level` is the one already reached, so level 1 reads "LEVEL 2".
    if (level > 0) return "LEVEL " + std::to_string(level + 1);
    return GimmickKinds::Of(type).buildHeading;
}

// Sums the quantities held by all items of the import and pops the rise between two reports. From
// 3 to 5 within one import gives "+2"; a change of import only sets a new starting count.
void ImportItemList::WatchPayments(std::function<std::shared_ptr<const ItemImportModel>()> import) {
    // Counts within one import; a new import (a level-up) starts again from what it holds.
    auto last = std::make_shared<std::pair<const ItemImportModel*, std::int32_t>>(nullptr, 0);
    Engine::ObserveEveryValueChanged(this, [import] {
        auto model = import();
        std::int32_t paid = 0;
        if (model)
            for (const auto& item : model->Items())
                if (item) paid += item->Quantity();
        return std::pair<const ItemImportModel*, std::int32_t>(model.get(), paid);
    })
        .Subscribe([this, last](const std::pair<const ItemImportModel*, std::int32_t>& now) {
            // A payment made while the list is hidden is still recorded below, so it is not added
            // to the next gain shown.
            if (now.first == last->first && now.second > last->second && gameObject()->activeInHierarchy())
                PopGain(now.second - last->second);
            *last = now;
        })
        .AddTo(this);
}

void ImportItemList::PopGain(std::int32_t n) {
    if (n <= 0) return;
    Pop("Gain", "+" + std::to_string(n), GainFontSize, GainColour, GainDuration, 150, true);
}

void ImportItemList::PopLevelup(std::int32_t level) {
    if (level <= 0) return;
    Pop("Levelup", level == 1 ? "BUILT!" : "LEVEL UP!", LevelupFontSize, LevelupColour, LevelupDuration, 40, false);
}

// Builds a text object, then places it anew until `duration` has passed. `lift` is the starting
// height above the list's origin, and `onlyWithList` both hides the pop with the list and shifts
// it to the side.
void ImportItemList::Pop(const char* name, const std::string& label, float fontSize, Engine::Color colour, float duration,
                         float lift, bool onlyWithList) {
    auto* self = GetComponent<Engine::RectTransform>();
    Engine::Transform* parent = transform()->parent();
    if (!self || !parent) return;
    // Beside the list rather than in it: rising into the HUD, the pop must not take the list down
    // with it (what the HUD covers is not drawn), and a level-up pop outlives the list's hiding.
    Engine::RectTransform* pop = Engine::RectTransform::Create(name, parent);
    // The box is sized from the character count: "+5" at size 44 is 44 * 0.7 * 2 + 20 = 81.6 wide
    // and 55 high.
    pop->SetLayoutValues({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.f}, {fontSize * 0.7f * static_cast<float>(label.size()) + 20, fontSize * 1.25f});
    auto* text = pop->gameObject()->AddComponent<Engine::UI::Text>();
    text->SetText(label);
    text->SetFontSize(static_cast<int>(fontSize));
    text->SetAlignment(Engine::UI::TextAnchor::MiddleCenter);
    text->SetRaycastTarget(false);
    text->SetColor(colour);
    // Both are held as references because either object can be destroyed while the pop is running.
    Engine::Ref<Engine::RectTransform> ref(pop);
    Engine::Ref<Engine::RectTransform> list(self);
    auto elapsed = std::make_shared<float>(0.f);
    const float side = onlyWithList ? 60.f : 0.f;
    auto place = [ref, list, elapsed, colour, duration, lift, side, onlyWithList] {
        Engine::RectTransform* r = ref.Get();
        Engine::RectTransform* l = list.Get();
        if (!r) return;
        const float t = *elapsed / duration;
        // The pop removes itself when its time is up or the list is gone; its subscriptions are
        // tied to its text and end with it.
        if (!l || t >= 1.f) {
            Engine::Destroy(r->gameObject());
            return;
        }
        // Offsets shrink with the list: at scale 0.8 a gain sits 48 to the side and rises from 120
        // to 168.
        const float scale = l->localScale().x;
        const Engine::Vector3 at = l->localPosition();
        // Pops in a little larger, then rises and fades.
        const float grow = t < 0.15f ? 0.6f + 0.4f * (t / 0.15f) * 1.15f : 1.f;
        r->transform()->SetLocalScale({grow, grow, 1});
        r->SetLocalPosition({at.x + side * scale, at.y + (lift + 60 * t) * scale, 0});
        // Opaque up to t = 0.6, then fading ever faster: 0.75 at t = 0.8 and 0 at t = 1.
        if (auto* label = r->GetComponent<Engine::UI::Text>())
            label->SetColor({colour.r, colour.g, colour.b, t < 0.6f ? 1.f : 1 - (t - 0.6f) * (t - 0.6f) / 0.16f});
        // Measured after the scale and position are set, so the test is for this frame's place.
        // DrawnScreenRect ignores the root's own active flag, which lets a hidden pop be measured
        // and come back.
        const bool shown = (!onlyWithList || l->gameObject()->activeInHierarchy()) && !HudArea::Covers(HudArea::DrawnScreenRect(r));
        if (r->gameObject()->activeSelf() != shown) r->gameObject()->SetActive(shown);
    };
    // Placed once at once, so the pop does not wait for the first tick at its default position.
    place();
    Engine::Rx::EveryUpdate().Subscribe([elapsed] { *elapsed += Engine::Time::deltaTime(); }).AddTo(text);
    ScreenFollow::AfterCamerasMoved().Subscribe([place] { place(); }).AddTo(text);
}

void ImportItemList::CreateList(std::shared_ptr<const ItemImportModel> model, ImportItemUIType type) {
    Engine::Transform* root = listRoot.Get();
    if (!root) {
        Engine::Log::ErrorF("ImportItemList on {}: listRoot is not set", gameObject()->Name());
        return;
    }
    // Old entries go before the model and template are checked, so a null model or a missing
    // template leaves an empty list; a missing root leaves everything untouched.
    DestroyChildren(root);
    if (!model) return;
    if (!itemTemplate) {
        Engine::Log::ErrorF("ImportItemList on {}: itemTemplate is not set", gameObject()->Name());
        return;
    }
    for (const auto& item : model->Items()) {
        if (auto* entry = Engine::Instantiate<ImportItemListItem>(*itemTemplate, root)) entry->Initialize(item, type);
    }
}

void ImportItemList::SetObservePosition(Engine::Camera* mainCamera, Engine::Camera* uiCamera,
                                        Engine::Transform* gimmickRoot) {
    // Ends the earlier following first, otherwise two of them would move the same rectangle. The
    // anchor is stored even if the check below fails.
    positionObserver.Dispose();
    anchor = gimmickRoot;
    auto* rect = GetComponent<Engine::RectTransform>();
    if (!rect) {
        Engine::Log::ErrorF("ImportItemList on {} needs a RectTransform to follow its anchor", gameObject()->Name());
        return;
    }
    positionObserver = ScreenFollow::Follow(rect, mainCamera, uiCamera, gimmickRoot, ScreenFollow::BodyOf(gimmickRoot));
    AddDisposable(positionObserver);
}

void ImportItemList::SetObserveScale(std::shared_ptr<const ItemImportModel> model) {
    scaleObserver.Dispose();
    // A null model reads as the player being away, which gives FarScale.
    scaleObserver = Engine::ObserveEveryValueChanged(this, [model] { return model && model->IsInPlayer(); })
                        .Subscribe([this](const bool& isIn) { ScaleTo(isIn ? NearScale : FarScale); });
    AddDisposable(scaleObserver);
}

void ImportItemList::ScaleTo(float end) {
    scaleAnimation.Dispose();
    Engine::Transform* tr = transform();
    // Starts from the current scale, so a player leaving halfway through the growth turns it round
    // without a jump. Each run takes the full ScaleDuration however short the distance.
    const float start = tr->localScale().x;
    auto elapsed = std::make_shared<float>(0.f);
    scaleAnimation = Engine::Rx::EveryUpdate().Subscribe([tr, start, end, elapsed, this] {
        *elapsed += Engine::Time::deltaTime();
        float t = *elapsed / ScaleDuration;
        // The small margin lets a sum of frame times that rounds to just under 1 count as
        // finished.
        if (t >= 1.f - 1e-6f) {
            tr->SetLocalScale({end, end, end});
            // The animation ends itself from inside its own callback, so it returns straight away
            // and touches nothing captured afterwards.
            scaleAnimation.Dispose();
            return;
        }
        float s = start + (end - start) * t;
        tr->SetLocalScale({s, s, s});
    });
    AddDisposable(scaleAnimation);
}

void ImportItemList::SetShown(bool shown) {
    // Compares the object's own flag, so an inactive parent makes no difference and repeated
    // reports cost nothing.
    if (gameObject()->activeSelf() != shown) gameObject()->SetActive(shown);
}

// The scale animation captures this component and its transform directly, so it must not outlive
// them. Pops still running notice the missing list at their next placing.
void ImportItemList::OnDestroy() {
    positionObserver.Dispose();
    scaleObserver.Dispose();
    scaleAnimation.Dispose();
}

}  // namespace Tarn
