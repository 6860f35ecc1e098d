#pragma once
#include <functional>
#include <string>

#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/game/ui/BasePopup.h"

namespace Tarn {

// A question with a yes button and a no button; no is the close button.
class YesNoPopup : public BasePopup {
public:
    // A yes click closes the popup (ClosedEvent first) and then calls onYesButtonClicked. A later
    // Init replaces the earlier answer handler.
    void Init(const std::string& message, Callback onYesButtonClicked);
    void Init(const std::string& message, const std::string& yesButtonString, const std::string& noButtonString,
              Callback onYesButtonClicked);

    template <class V>
    void VisitFields(V& v) {
        BasePopup::VisitFields(v);
        v("messageText", messageText);
        v("yesButton", yesButton);
        v("yesButtonText", yesButtonText);
        v("noButtonText", noButtonText);
    }

protected:
    void OnDestroy() override;

private:
    Engine::Ref<Engine::UI::Text> messageText;
    Engine::Ref<Engine::UI::Button> yesButton;
    Engine::Ref<Engine::UI::Text> yesButtonText;
    Engine::Ref<Engine::UI::Text> noButtonText;
    Engine::Disposable yesSubscription;
};

}  // namespace Tarn
