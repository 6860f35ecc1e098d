#pragma once
#include <string>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Text.h"

namespace QV {

// The header row of a group of the debug menu; a click on it folds or unfolds the group.
class DebugMenuHeader final : public Engine::Component {
public:
    void Init(const std::string& text) {
        if (auto* l = label.Get()) l->SetText(text);
    }
    // The header button's clicks (none when it has no button).
    Engine::Observable<Engine::Unit> OnClickAsObservable() const {
        auto* b = button.Get();
        return b ? b->OnClickAsObservable() : Engine::Rx::Never<Engine::Unit>();
    }

    Engine::UI::Text* Label() const { return label.Get(); }
    Engine::UI::Button* Button() const { return button.Get(); }

    template <class V>
    void VisitFields(V& v) {
        v("label", label);
        v("button", button);
    }

private:
    Engine::Ref<Engine::UI::Text> label;
    Engine::Ref<Engine::UI::Button> button;
};

}  // namespace QV
