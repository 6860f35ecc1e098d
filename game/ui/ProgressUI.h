#pragma once
#include <cstdint>
#include <string>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/Text.h"

namespace Tarn {

// A stage progress bar between the current and the next stage number. An empty stage still
// shows 1 − barRange of the bar. A new value runs the bar there over a few frames; the first
// value after Initialize is shown at once, since a new stage starts from its own beginning.
class ProgressUI : public Engine::Component {
public:
    // Shows the component with `stageID` and `stageID` + 1 (and "Stage N" in the heading).
    void Initialize(std::int32_t stageID);
    // Aims the bar at 1 − barRange + (current ÷ all) × barRange; the share counts as 0 when
    // `allValue` is not above 0.
    void SetBarValue(std::int32_t currentValue, std::int32_t allValue);
    void SetBarValue(float currentValue, float allValue);

    float BarRange() const { return barRange; }

    template <class V>
    void VisitFields(V& v) {
        v("barImage", barImage);
        v("currentStageText", currentStageText);
        v("nextStageText", nextStageText);
        v("barRange", barRange);
        v("stageTitleText", stageTitleText);
    }

    // "Stage N" for a stage number.
    static std::string StageTitle(std::int32_t stageID);
    // What the bar shows now, and what it is running toward.
    float FillAmount() const;
    float TargetFillAmount() const { return targetFill; }

protected:
    void Update() override;

private:
    Engine::Ref<Engine::UI::Image> barImage;
    Engine::Ref<Engine::UI::Text> currentStageText;
    Engine::Ref<Engine::UI::Text> nextStageText;
    float barRange = 0.9f;
    Engine::Ref<Engine::UI::Text> stageTitleText;  // optional heading over the bar

    float targetFill = 0.f;
    bool snapNext = true;
};

}  // namespace Tarn
