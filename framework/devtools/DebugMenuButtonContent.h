#pragma once
#include <functional>
#include <string>

#include "tarn/engine/ui/Button.h"
#include "tarn/framework/devtools/DebugMenuContentBase.h"

namespace QV {

// A row that is one button.
class DebugMenuButtonContent final : public DebugMenuContentBase {
public:
    void Init(const std::string& text, std::function<void()> onClick);
    // A button has no value to put back.
    void ResetValue() override {}

    Engine::UI::Button* Button() const { return button.Get(); }

    template <class V>
    void VisitFields(V& v) {
        DebugMenuContentBase::VisitFields(v);
        v("button", button);
    }

private:
    Engine::Ref<Engine::UI::Button> button;
};

}  // namespace QV
