#pragma once
#include <memory>
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/physics/Collider.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/rx/Subject.h"
#include "tarn/game/stage/ItemImportModel.h"

namespace Tarn {

class PlayerController;

// A gimmick's import point on the ground. While the player stands still on it, the topmost
// carried item that the import still wants leaves the stack, flies into the point and is counted;
// at most one item per ItemConfig.MoveDelay.
class ItemImportController : public Engine::Component {
public:
    // (Re)binds the point: shown only when unlocked with a model; accepting items only then, on
    // colliders[index] alone. The previous binding's contact subscriptions end here; items already
    // in flight still land (and report completion for the model they completed).
    void Initialize(std::shared_ptr<ItemImportModel> model, bool isUnlockd, int index);

    // An item landed that completed the import (or, for an infinite import, landed after it was
    // complete).
    Engine::Observable<Engine::Unit> OnCompletedAsObservable() const { return completedSubject.AsObservable(); }

    const std::shared_ptr<ItemImportModel>& Model() const { return model; }
    Engine::Transform* UIPosition() const { return uiPosition.Get(); }
    const std::vector<Engine::Ref<Engine::Collider>>& Colliders() const { return colliders; }
    bool IsDelay() const { return isDelay; }

    void SetColliders(std::vector<Engine::Ref<Engine::Collider>> value) { colliders = std::move(value); }
    void SetUIPosition(Engine::Transform* value) { uiPosition = value; }

    template <class V>
    void VisitFields(V& v) {
        v("colliders", colliders);
        v("uiPosition", uiPosition);
    }

protected:
    void OnDestroy() override;

private:
    void OnStay(Engine::Collider* other);
    void Transfer(PlayerController& player);

    std::vector<Engine::Ref<Engine::Collider>> colliders;
    Engine::Ref<Engine::Transform> uiPosition;

    bool isDelay = false;
    std::shared_ptr<ItemImportModel> model;
    Engine::Subject<Engine::Unit> completedSubject;
    Engine::CompositeDisposable bindingDisposable;
    // The pause between two items outlives a rebinding: a rebind must not let the next item go early
    // nor leave the point waiting for ever.
    Engine::CompositeDisposable delayDisposable;
};

}  // namespace Tarn
