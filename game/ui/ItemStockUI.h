#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/rx/Disposable.h"

namespace Tarn {

class ItemStockController;

// The marker over a produce pile, shown while the pile is full.
class ItemStockUI : public Engine::Component {
public:
    // The world point it follows on screen.
    Engine::Transform* Anchor() const { return anchor.Get(); }
    void Initialize(ItemStockController* itemStock, Engine::Camera* mainCamera, Engine::Camera* uiCamera);
    void SetObservePosition(Engine::Camera* mainCamera, Engine::Camera* uiCamera, Engine::Transform* target);

    template <class V>
    void VisitFields(V&) {}

private:
    Engine::Disposable positionObserver;
    Engine::Ref<Engine::Transform> anchor;
};

}  // namespace Tarn
