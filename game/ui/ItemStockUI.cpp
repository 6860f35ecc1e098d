/*
 * Binds a marker to a pile: one watch switches the marker's object on and off, and a replaceable
 * follower keeps it over its target on screen. The marker switches off its own object, so the
 * watch has to keep running while it is inactive.
 */
#include "game/ui/ItemStockUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Watch.h"
#include "engine/ui/RectTransform.h"
#include "game/stage/ItemStockController.h"
#include "game/ui/ScreenFollow.h"

namespace Tarn {

void ItemStockUI::Initialize(ItemStockController* itemStock, Engine::Camera* mainCamera, Engine::Camera* uiCamera) {
    if (!itemStock) return;
    // The pile may be destroyed before the marker; the reference then yields null, which reads as
    // not full and hides the marker.
    Engine::Ref<ItemStockController> pile(itemStock);
    Engine::ObserveEveryValueChanged(this, [pile] {
        ItemStockController* p = pile.Get();
        return p && p->IsMax() && !p->IsEmpty();
    })
        .Subscribe([this](const bool& full) {
            if (gameObject()->activeSelf() != full) gameObject()->SetActive(full);
        })
        .AddTo(this);
    SetObservePosition(mainCamera, uiCamera, itemStock->transform());
}

void ItemStockUI::SetObservePosition(Engine::Camera* mainCamera, Engine::Camera* uiCamera, Engine::Transform* target) {
    // Ends the earlier follower, so a second call moves the marker to a new target.
    positionObserver.Dispose();
    auto* rect = GetComponent<Engine::RectTransform>();
    if (!rect) {
        Engine::Log::ErrorF("ItemStockUI on {} needs a RectTransform to follow its pile", gameObject()->Name());
        return;
    }
    positionObserver = ScreenFollow::Follow(rect, mainCamera, uiCamera, target);
    AddDisposable(positionObserver);
}

}  // namespace Tarn
