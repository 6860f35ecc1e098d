/*
 * Ties a toggle to a getter and a setter through one cached value: the toggle only updates the
 * cache, and a watcher on the cache passes changes to the setter.
 */
#include "tarn/framework/devtools/DebugMenuBoolContent.h"

#include "tarn/engine/core/Watch.h"

namespace QV {

void DebugMenuBoolContent::Init(const std::string& text, GetParamDelegate getDelegate, SetParamDelegate set) {
    DebugMenuContentBase::Init(text);
    // Comes before the Keep calls, because it would also drop the new subscriptions.
    Restart();
    defaultValue = getDelegate ? getDelegate() : false;
    currentValue = defaultValue;
    setDelegate = std::move(set);
    if (auto* t = toggle.Get()) {
        t->SetIsOn(defaultValue);
        Keep(t->OnValueChangedAsObservable().Subscribe([this](const bool& on) { currentValue = on; }));
    }
    Keep(Engine::ObserveEveryValueChanged(this, [this] { return currentValue; }).Subscribe([this](const bool& on) {
        if (auto* t = toggle.Get()) t->SetIsOn(on);
        if (setDelegate) setDelegate(on);
    }));
}

void DebugMenuBoolContent::ResetValue() {
    // Called directly, so the value goes back even without a toggle.
    if (setDelegate) setDelegate(defaultValue);
    if (auto* t = toggle.Get()) t->SetIsOn(defaultValue);
}

}  // namespace QV
