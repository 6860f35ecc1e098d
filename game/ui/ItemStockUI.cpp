/*
 * Keeps a marker at its pile's place on screen and shows it while the pile is full. Two
 * subscriptions do this independently: one switches the object on and off, the other moves it.
 */
#include "tarn/game/ui/ItemStockUI.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Watch.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/ui/ScreenFollow.h"

namespace Tarn {

void ItemStockUI::Initialize(ItemStockController* itemStock, Engine::Camera* mainCamera, Engine::Camera* uiCamera) {
    if (!itemStock) return;
    Engine::Ref<ItemStockController> pile(itemStock);
    Engine::ObserveEveryValueChanged(this, [pile] {
        ItemStockController* p = pile.Get();
        // If the Ref no longer yields a pile, the answer is false and the marker hides. An empty
        // pile never counts as full, even when IsMax holds.
        return p && p->IsMax() && !p->IsEmpty();
    })
        .Subscribe([this](const bool& full) {
            if (gameObject()->activeSelf() != full) gameObject()->SetActive(full);
        })
        .AddTo(this);
    SetObservePosition(mainCamera, uiCamera, itemStock->transform());
}

void ItemStockUI::SetObservePosition(Engine::Camera* mainCamera, Engine::Camera* uiCamera, Engine::Transform* target) {
    // The old follow ends first, so a repeated call can't leave two of them moving the same
    // rectangle.
    positionObserver.Dispose();
    auto* rect = GetComponent<Engine::RectTransform>();
    if (!rect) {
        Engine::Log::ErrorF("ItemStockUI on {} needs a RectTransform to follow its pile", gameObject()->Name());
        return;
    }
    anchor = target;
    positionObserver = ScreenFollow::Follow(rect, mainCamera, uiCamera, target, ScreenFollow::BodyOf(target));
    AddDisposable(positionObserver);
}

}  // namespace Tarn
