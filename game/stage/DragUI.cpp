/*
 * Turns a press into a per-frame subscription that publishes the pointer's movement through
 * dragSubject until the touch count is no longer one.
 */
#include "tarn/game/stage/DragUI.h"

#include "tarn/engine/input/Input.h"
#include "tarn/engine/rx/FrameClock.h"

namespace Tarn {

void DragUI::OnPointerDown(Engine::UI::PointerEventData&) {
    if (!isInitialized) return;
    drag.Dispose();
    lastPosition = Engine::Input::mousePosition();
    // The callback needs a handle to its own subscription so that it can end the drag from inside.
    auto self = std::make_shared<Engine::Disposable>();
    *self = Engine::Rx::EveryUpdate().Subscribe([this, self] {
        if (Engine::Input::touchCount() != 1) {
            self->Dispose();
            return;
        }
        const Engine::Vector2 now = Engine::Input::mousePosition();
        const Engine::Vector2 delta = now - lastPosition;
        lastPosition = now;
        dragSubject.OnNext(delta);
    });
    drag = *self;
    drag.AddTo(this);
}

}  // namespace Tarn
