#pragma once
#include <string>

#include "tarn/engine/ui/Text.h"
#include "tarn/game/ui/BasePopup.h"

namespace Tarn {

// A message with one button, which closes it.
class OkPopup : public BasePopup {
public:
    void Init(const std::string& message);

    template <class V>
    void VisitFields(V& v) {
        BasePopup::VisitFields(v);
        v("messageText", messageText);
    }

private:
    Engine::Ref<Engine::UI::Text> messageText;
};

}  // namespace Tarn
