/*
 * Puts the message into the popup's text, if one is set.
 */
#include "tarn/game/ui/OkPopup.h"

namespace Tarn {

void OkPopup::Init(const std::string& message) {
    if (auto* text = messageText.Get()) text->SetText(message);
}

}  // namespace Tarn
