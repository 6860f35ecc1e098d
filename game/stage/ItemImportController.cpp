/*
 * Feeds carried items from the player into an import model. Initialize chooses one live collider
 * and subscribes to its enter, exit and stay events; a stay event leads through OnStay to Transfer
 * when no delay is running and the player is not moving. Transfer counts the item at once, then
 * starts its flight and the delay timer, while the completed event waits for the landing.
 */
#include "tarn/game/stage/ItemImportController.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/physics/TriggerObservables.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/stage/ItemController.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/services/SEName.h"
#include "tarn/game/services/SoundManager.h"

namespace Tarn {

namespace {
// Inactive parents count too: a player whose object is being switched off still leaves the point.
PlayerController* PlayerOf(Engine::Collider* other) {
    return other ? other->GetComponentInParent<PlayerController>(true) : nullptr;
}
}  // namespace

void ItemImportController::Initialize(std::shared_ptr<ItemImportModel> newModel, bool isUnlockd, int index) {
    // Cleared before anything else so that the old binding ends on the early returns below too.
    bindingDisposable.Clear();
    gameObject()->SetActive(isUnlockd && newModel != nullptr);
    if (!newModel) return;
    model = std::move(newModel);
    if (!isUnlockd) return;

    if (index < 0 || index >= static_cast<int>(colliders.size()) || !colliders[index]) {
        Engine::Log::ErrorF("ItemImportController \"{}\": no collider at index {} (it has {}); the point takes nothing",
                            gameObject()->Name(), index, colliders.size());
        for (auto& c : colliders)
            if (c) c->SetEnabled(false);
        return;
    }
    for (int i = 0; i < static_cast<int>(colliders.size()); ++i)
        if (colliders[i]) colliders[i]->SetEnabled(i == index);

    Engine::Collider* live = colliders[index].Get();
    // The weak handle ties these callbacks to the model of this binding: they cannot set the flag
    // on a later model, nor do they keep the old one alive.
    std::weak_ptr<ItemImportModel> weakModel = model;
    // Only the player counts as "in": the point shares the ground with piles and workers whose own
    // trigger volumes would otherwise hold the flag up.
    Engine::OnTriggerEnterAsObservable(live)
        .Subscribe([weakModel](Engine::Collider* const& other) {
            auto m = weakModel.lock();
            if (m && PlayerOf(other)) m->SetIsInPlayer(true);
        })
        .AddTo(bindingDisposable);
    Engine::OnTriggerExitAsObservable(live)
        .Subscribe([weakModel](Engine::Collider* const& other) {
            auto m = weakModel.lock();
            if (m && PlayerOf(other)) m->SetIsInPlayer(false);
        })
        .AddTo(bindingDisposable);
    Engine::Ref<ItemImportController> self(this);
    Engine::OnTriggerStayAsObservable(live)
        .Subscribe([self](Engine::Collider* const& other) {
            if (ItemImportController* c = self.Get()) c->OnStay(other);
        })
        .AddTo(bindingDisposable);
}

void ItemImportController::OnStay(Engine::Collider* other) {
    PlayerController* player = PlayerOf(other);
    if (!player || !model) return;
    // A rebinding brings a fresh model while the player may already stand here; no new enter
    // event comes for a contact that goes on, so the stay steps keep the flag right.
    model->SetIsInPlayer(true);
    if (isDelay || player->IsMove()) return;
    Transfer(*player);
}

void ItemImportController::Transfer(PlayerController& player) {
    ItemController* item = player.ImportItem(*model);
    if (!item) return;

    if (item->Model()) model->Add(*item->Model());
    // Read before the flight because a rebinding may have replaced model by the time the item
    // lands.
    const bool completed = model->IsCompleted();

    const GameConfig* config = GameConfig::Instance();
    const float duration = config ? config->Item().MoveDuration() : 0.f;
    const float delay = config ? config->Item().MoveDelay() : 0.f;

    // MoveTo works in the current parent's local space, so the item must be reparented first for
    // (0, 0, 0) to mean this point's origin.
    item->transform()->SetParent(transform(), true);
    Engine::Ref<ItemImportController> self(this);
    Engine::Ref<ItemController> flying(item);
    // With a duration of 0 this callback runs inside MoveTo and destroys the item, so item must
    // not be used after the call. The two checks are separate so that the item is still destroyed
    // when the controller is gone.
    item->MoveTo(Engine::Vector3(0, 0, 0), duration, [self, flying, completed] {
        ItemImportController* c = self.Get();
        if (c && completed) c->completedSubject.OnNext(Engine::Unit{});
        if (ItemController* i = flying.Get()) Engine::Destroy(i->gameObject());
    });

    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEName::Pay, false, -1.f, 1.f, true);

    // Set before subscribing: if the timer fired during Subscribe, setting the flag afterwards
    // would undo its reset and block the point for good.
    isDelay = true;
    delayDisposable.Clear();
    Engine::Rx::Timer(delay)
        .Subscribe([self] {
            if (ItemImportController* c = self.Get()) c->isDelay = false;
        })
        .AddTo(delayDisposable);
}

void ItemImportController::OnDestroy() {
    bindingDisposable.Dispose();
    delayDisposable.Dispose();
}

}  // namespace Tarn
