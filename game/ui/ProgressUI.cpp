#include "tarn/game/ui/ProgressUI.h"

#include <string>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Time.h"
#include "tarn/game/stage/ValueTicker.h"

namespace Tarn {

void ProgressUI::Initialize(std::int32_t stageID) {
    gameObject()->SetActive(true);
    SetEnabled(true);
    if (auto* text = currentStageText.Get()) text->SetText(std::to_string(stageID));
    if (auto* text = nextStageText.Get()) text->SetText(std::to_string(static_cast<std::int64_t>(stageID) + 1));
    if (auto* text = stageTitleText.Get()) text->SetText(StageTitle(stageID));
    snapNext = true;
}

std::string ProgressUI::StageTitle(std::int32_t stageID) { return "Stage " + std::to_string(stageID); }

float ProgressUI::FillAmount() const {
    const auto* image = barImage.Get();
    return image ? image->fillAmount() : 0.f;
}

void ProgressUI::SetBarValue(std::int32_t currentValue, std::int32_t allValue) {
    SetBarValue(static_cast<float>(currentValue), static_cast<float>(allValue));
}

void ProgressUI::SetBarValue(float currentValue, float allValue) {
    // Nothing to count reads as no progress rather than a division by zero.
    float share = allValue > 0 ? currentValue / allValue : 0.f;
    targetFill = Engine::Mathf::Clamp01(1 - barRange + share * barRange);
    if (!snapNext) return;
    snapNext = false;
    if (auto* image = barImage.Get()) image->SetFillAmount(targetFill);
}

void ProgressUI::Update() {
    auto* image = barImage.Get();
    if (!image || image->fillAmount() == targetFill) return;
    // A whole stage's bar is one unit; a payment of a few percent arrives within about half a second.
    image->SetFillAmount(ValueTicker::Step(image->fillAmount(), targetFill, Engine::Time::deltaTime(), 6.f, 0.05f));
}

}  // namespace Tarn
