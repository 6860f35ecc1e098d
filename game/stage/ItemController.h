#pragma once
#include <functional>
#include <memory>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/physics/Collider.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/rx/Subject.h"
#include "tarn/game/stage/ItemModel.h"

namespace Tarn {

// One item object (a bill, a gold bar) lying in a pile, flying between piles or held by a worker.
class ItemController : public Engine::Component {
public:
    // Sets the item's model and starts reporting the player touching the item's own contact area
    // (only items placed with an active collider can be touched this way).
    void Initialize(std::shared_ptr<ItemModel> model);

    const std::shared_ptr<ItemModel>& Model() const { return model; }
    Engine::Collider* Collider() const { return collider.Get(); }

    // Fires when the player touched this item and took it onto the carried stack.
    Engine::Observable<Engine::Unit> OnPickPlayerAsObservable() const { return pickSubject.AsObservable(); }

    // Flies to a local position of the current parent, turning to the parent's rotation on the
    // way, over `duration` seconds (0: at once); cancels the flight under way, whose callback is
    // then never called.
    void MoveTo(const Engine::Vector3& localPosition, float duration, std::function<void()> onCompleted = {});
    bool IsMoving() const { return !currentMove.IsDisposed(); }

    template <class V>
    void VisitFields(V& v) {
        v("collider", collider);
    }

private:
    Engine::Ref<Engine::Collider> collider;
    std::shared_ptr<ItemModel> model;
    Engine::Disposable currentMove;
    Engine::Disposable contactWatch;
    Engine::Subject<Engine::Unit> pickSubject;
};

}  // namespace Tarn
