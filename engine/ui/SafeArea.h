#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Time.h"

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

// Keeps a panel inside the screen's safe area (away from notches and rounded corners): the
// panel's anchors cover the safe area's share of the screen and its offsets are zero. Put it on a
// full-screen canvas; the panel defaults to this object's own rectangle. Follows changes of the
// screen size and of the safe area.
class SafeArea final : public Component {
public:
    SafeArea() = default;

    RectTransform* panel() const;
    void SetPanel(RectTransform* panel);

    // Fits the panel now if the screen or its safe area changed since the last fit.
    void Refresh();

    template <class V>
    void VisitFields(V& v) {
        v("Panel", panel_);
    }

protected:
    void OnEnable() override;

private:
    Ref<RectTransform> panel_;
    Rect lastSafe_{-1, -1, -1, -1};
    int lastWidth_ = -1, lastHeight_ = -1;
    RectTransform* lastPanel_ = nullptr;
};

}  // namespace Engine::UI
