/*
 * Awake wires the close button's throttled clicks to Hide, which runs the closed handler once and
 * then destroys the popup's object.
 */
#include "tarn/game/ui/BasePopup.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/rx/FrameClock.h"

namespace Tarn {

Engine::Observable<Engine::Unit> BasePopup::ThrottledClicks(Engine::UI::Button* button) {
    if (!button) return Engine::Rx::Empty<Engine::Unit>();
    return Engine::ThrottleFirstFrame(button->OnClickAsObservable(), ClickThrottleFrames);
}

void BasePopup::Awake() {
    ThrottledClicks(closeButton.Get()).Subscribe([this] { Hide(); }).AddTo(this);
}

void BasePopup::Hide() {
    if (isHidden) return;
    // Set before the handler runs, so a Hide called from inside it returns at once.
    isHidden = true;
    // Taken out first: the handler may open another popup or close everything.
    Callback closed = std::move(closedEvent);
    closedEvent = nullptr;
    // The handler may destroy this popup itself, so the reference is tested before gameObject() is
    // used.
    Engine::Ref<BasePopup> self(this);
    if (closed) closed();
    if (self) Engine::Destroy(gameObject());
}

void BasePopup::OnDestroy() {
    closedEvent = nullptr;
}

}  // namespace Tarn
