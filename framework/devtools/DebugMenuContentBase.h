#pragma once
#include <string>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/ui/Text.h"

namespace QV {

// A row of the debug menu: a label and a value it can put back.
class DebugMenuContentBase : public Engine::Component {
public:
    // Sets the label's text.
    virtual void Init(const std::string& label);
    // Writes the row's starting value back through its setter.
    virtual void ResetValue() = 0;

    Engine::UI::Text* Label() const { return label.Get(); }

    template <class V>
    void VisitFields(V& v) {
        v("label", label);
    }

protected:
    DebugMenuContentBase() = default;
    // Ends the subscriptions of an earlier Init, so a row built again answers only once.
    void Restart() { subscriptions.Clear(); }
    void Keep(const Engine::Disposable& d) {
        subscriptions.Add(d);
        AddDisposable(d);
    }

    Engine::Ref<Engine::UI::Text> label;

private:
    Engine::CompositeDisposable subscriptions;
};

}  // namespace QV
