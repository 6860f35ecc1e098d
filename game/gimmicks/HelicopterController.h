#pragma once
#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/rx/Subject.h"

namespace Tarn {

class ItemStockController;

// The gold mine's helicopter: one flight brings the drop pile hanging below it, sets it down at the
// drop point (at the moment the flight animation calls OnPutGold) and flies off again.
class HelicopterController : public Engine::Component {
public:
    static constexpr const char* MainState = "Main";
    static constexpr const char* PutGoldEvent = "OnPutGold";
    static constexpr float SetDownDuration = 0.5f;

    // Stores the drop pile and where it is set down, and hides the helicopter until it flies.
    void Initialize(ItemStockController* itemStock, Engine::Transform* dropPoint);
    // One flight: the pile hangs below the helicopter until it is set down.
    void Play();
    // The set-down: the pile moves to the drop point and reports the drop once it lies there.
    void OnPutGold();
    Engine::Observable<Engine::Unit> OnDropAsObservable() const { return onDropSubject.AsObservable(); }

    // The last flight has finished (false until the first one has).
    bool IsIdle() const { return isIdle; }
    Engine::Animator* Anime() const { return anime.Get(); }
    Engine::Transform* ItemStockPosition() const { return itemStockPosition.Get(); }

    template <class V>
    void VisitFields(V& v) {
        v("anime", anime);
        v("itemStockPosition", itemStockPosition);
    }

protected:
    void OnDestroy() override;

private:
    void EndFlight();

    Engine::Ref<Engine::Animator> anime;
    Engine::Ref<Engine::Transform> itemStockPosition;

    bool isIdle = false;
    bool isFlying = false;
    bool isPut = false;  // the pile of this flight has been set down
    Engine::Ref<ItemStockController> itemStock;
    Engine::Ref<Engine::Transform> dropPoint;
    Engine::Subject<Engine::Unit> onDropSubject;
    Engine::Disposable eventReceiver;
    Engine::SerialDisposable flight;
    Engine::SerialDisposable setDown;
};

}  // namespace Tarn
