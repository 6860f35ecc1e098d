/*
 * Shows a labelled button that runs a callback; Restart comes before Keep, so a second Init
 * replaces the earlier callback.
 */
#include "tarn/framework/devtools/DebugMenuButtonContent.h"

namespace QV {

void DebugMenuButtonContent::Init(const std::string& text, std::function<void()> onClick) {
    DebugMenuContentBase::Init(text);
    Restart();
    if (auto* b = button.Get()) {
        Keep(b->OnClickAsObservable().Subscribe([onClick = std::move(onClick)] {
            if (onClick) onClick();
        }));
    }
}

}  // namespace QV
