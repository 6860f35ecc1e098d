#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/rx/Subject.h"
#include "tarn/engine/ui/EventSystem.h"

namespace Tarn {

// Reports how far the finger has dragged since the last frame, from a press on this UI element
// for as long as exactly one finger stays down.
class DragUI : public Engine::Component, public Engine::UI::IPointerDownHandler {
public:
    // From now on each press on the element starts a drag.
    void Initialize() { isInitialized = true; }
    // Screen deltas in pixels, one per frame of a drag.
    Engine::Observable<Engine::Vector2> DragAsObservable() const { return dragSubject.AsObservable(); }

    void OnPointerDown(Engine::UI::PointerEventData& e) override;

private:
    bool isInitialized = false;
    Engine::Vector2 lastPosition{0, 0};
    Engine::Disposable drag;
    Engine::Subject<Engine::Vector2> dragSubject;
};

}  // namespace Tarn
