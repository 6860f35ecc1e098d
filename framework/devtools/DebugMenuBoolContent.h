#pragma once
#include <functional>
#include <string>

#include "tarn/engine/ui/Toggle.h"
#include "tarn/framework/devtools/DebugMenuContentBase.h"

namespace QV {

// A row with an on/off toggle; every change is written straight back through the setter, once
// per frame.
class DebugMenuBoolContent final : public DebugMenuContentBase {
public:
    using GetParamDelegate = std::function<bool()>;
    using SetParamDelegate = std::function<void(bool value)>;

    void Init(const std::string& text, GetParamDelegate getDelegate, SetParamDelegate set);
    void ResetValue() override;

    bool DefaultValue() const { return defaultValue; }
    bool CurrentValue() const { return currentValue; }
    Engine::UI::Toggle* Toggle() const { return toggle.Get(); }

    template <class V>
    void VisitFields(V& v) {
        DebugMenuContentBase::VisitFields(v);
        v("toggle", toggle);
    }

private:
    Engine::Ref<Engine::UI::Toggle> toggle;
    bool defaultValue = false;
    bool currentValue = false;
    SetParamDelegate setDelegate;
};

}  // namespace QV
