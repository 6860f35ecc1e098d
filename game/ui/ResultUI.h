#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/game/stage/ItemModel.h"

namespace Tarn {

// The screen after a cleared stage: "Stage N clear!", what the goal received, and a Next button
// that moves on (the advert and the next stage come after it).
class ResultUI : public Engine::Component {
public:
    // Shows the screen; `onNext` runs once, on the first press of Next.
    void Show(std::int32_t stageID, const std::vector<std::shared_ptr<ItemModel>>& delivered, std::function<void()> onNext);
    void Hide();
    bool IsShown() const { return gameObject()->activeSelf(); }
    // Presses Next as a tap on it would.
    void Next();

    static std::string Title(std::int32_t stageID);
    // The celebration: the title swells in over TitleSeconds, the delivered counts roll up from 0
    // over RollSeconds, ConfettiCount pieces of confetti burst and are gone after ConfettiSeconds.
    static constexpr float TitleSeconds = 0.45f;
    static constexpr float RollSeconds = 0.8f;
    static constexpr float ConfettiSeconds = 2.4f;
    static constexpr int ConfettiCount = 70;
    Engine::Transform* ConfettiRoot() const { return confettiRoot ? confettiRoot->transform() : nullptr; }
    Engine::UI::Button* NextButton() const { return nextButton.Get(); }
    Engine::UI::Text* TitleText() const { return titleText.Get(); }
    Engine::Transform* ItemRoot() const { return itemRoot.Get(); }

    template <class V>
    void VisitFields(V& v) {
        v("panel", panel);
        v("titleText", titleText);
        v("itemRoot", itemRoot);
        v("itemTemplate", itemTemplate);
        v("nextButton", nextButton);
    }

private:
    void Celebrate(std::int32_t stageID);

    Engine::Ref<Engine::Transform> panel;
    Engine::Ref<Engine::UI::Text> titleText;
    Engine::Ref<Engine::Transform> itemRoot;
    std::shared_ptr<Engine::Template> itemTemplate;  // a PlayerItemListItem
    Engine::Ref<Engine::UI::Button> nextButton;
    std::function<void()> onNext;
    Engine::Disposable clicks;
    Engine::Disposable pulse;
    Engine::Disposable celebration;
    Engine::Ref<Engine::RectTransform> confettiRoot;
    // What each delivered entry shows, and the count it rolls up to.
    std::vector<std::pair<std::shared_ptr<ItemModel>, std::int32_t>> shownCounts;
};

}  // namespace Tarn
