#include "tarn/game/ui/YesNoPopup.h"

namespace Tarn {

void YesNoPopup::Init(const std::string& message, Callback onYesButtonClicked) {
    if (auto* text = messageText.Get()) text->SetText(message);
    yesSubscription.Dispose();
    yesSubscription = ThrottledClicks(yesButton.Get()).Subscribe([this, onYes = std::move(onYesButtonClicked)] {
        // A popup already closed by its other button gives no answer.
        if (IsHidden()) return;
        // The handler may outlive the popup: Hide can destroy it at once outside a frame.
        Callback answer = onYes;
        Hide();
        if (answer) answer();
    });
    AddDisposable(yesSubscription);
}

void YesNoPopup::Init(const std::string& message, const std::string& yesButtonString,
                      const std::string& noButtonString, Callback onYesButtonClicked) {
    Init(message, std::move(onYesButtonClicked));
    if (auto* text = yesButtonText.Get()) text->SetText(yesButtonString);
    if (auto* text = noButtonText.Get()) text->SetText(noButtonString);
}

void YesNoPopup::OnDestroy() {
    BasePopup::OnDestroy();
    yesSubscription.Dispose();
}

}  // namespace Tarn
