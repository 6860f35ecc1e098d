#pragma once

namespace Tarn {

// What the click sound needs to know of the selectable UI control it sits on. The UI toolkit's
// controls (buttons, toggles, ...) provide it.
class ISelectableControl {
public:
    virtual ~ISelectableControl() = default;
    virtual bool IsInteractable() const = 0;
    // The control's component is enabled on an active object.
    virtual bool IsControlEnabled() const = 0;
};

}  // namespace Tarn
