#include "tarn/game/ui/ResultUI.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/game/stage/ScalePulse.h"
#include "tarn/game/ui/BasePopup.h"
#include "tarn/game/ui/PlayerItemListItem.h"
#include "tarn/game/ui/UiChildren.h"

namespace Tarn {

std::string ResultUI::Title(std::int32_t stageID) { return "Stage " + std::to_string(stageID) + " clear!"; }

void ResultUI::Show(std::int32_t stageID, const std::vector<std::shared_ptr<ItemModel>>& delivered,
                    std::function<void()> next) {
    onNext = std::move(next);
    gameObject()->SetActive(true);
    if (auto* text = titleText.Get()) text->SetText(Title(stageID));
    if (Engine::Transform* root = itemRoot.Get()) {
        DestroyChildren(root);
        for (const auto& item : delivered) {
            if (!item || !itemTemplate) continue;
            if (auto* entry = Engine::Instantiate<PlayerItemListItem>(*itemTemplate, root)) entry->Initialize(item);
        }
    }
    clicks.Dispose();
    if (auto* button = nextButton.Get()) {
        clicks = BasePopup::ThrottledClicks(button).Subscribe([this] { Next(); });
        AddDisposable(clicks);
    } else {
        Engine::Log::Error("ResultUI: no Next button is set; the result screen cannot be left");
    }
    pulse.Dispose();
    if (Engine::Transform* p = panel.Get()) pulse = ScalePulse::Play(p, {1, 1, 1}, 1.12f, 0.4f);
}

void ResultUI::Hide() {
    clicks.Dispose();
    pulse.Dispose();
    onNext = nullptr;
    gameObject()->SetActive(false);
}

void ResultUI::Next() {
    if (!IsShown()) return;
    auto next = std::move(onNext);
    Hide();
    if (next) next();
}

}  // namespace Tarn
