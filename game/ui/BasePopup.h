#pragma once
#include <functional>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/ui/Button.h"

namespace Tarn {

// A message popup: it closes on its close button and tells whoever opened it through ClosedEvent.
class BasePopup : public Engine::Component {
public:
    using Callback = std::function<void()>;

    // Clicks of a popup's buttons pass at most once per this many frames, so a double tap
    // cannot close a popup twice or answer it twice.
    static constexpr int ClickThrottleFrames = 30;

    // Calls ClosedEvent (when set) and destroys the popup. A popup closes once: later calls,
    // and clicks arriving while it is closing, do nothing.
    void Hide();
    bool IsHidden() const { return isHidden; }

    const Callback& ClosedEvent() const { return closedEvent; }
    void SetClosedEvent(Callback callback) { closedEvent = std::move(callback); }

    Engine::UI::Button* CloseButton() const { return closeButton.Get(); }

    template <class V>
    void VisitFields(V& v) {
        v("closeButton", closeButton);
    }

    // The button's clicks, one per ClickThrottleFrames frames; empty without a button.
    static Engine::Observable<Engine::Unit> ThrottledClicks(Engine::UI::Button* button);

protected:
    void Awake() override;
    void OnDestroy() override;

    Engine::Ref<Engine::UI::Button> closeButton;

private:
    Callback closedEvent;
    bool isHidden = false;
};

}  // namespace Tarn
