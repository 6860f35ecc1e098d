#include "tarn/game/ui/SettingsPopup.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/game/stage/SwipeManager.h"
#include "tarn/game/ui/BasePopup.h"

namespace Tarn {

Engine::UI::Toggle* SettingsPopup::ToggleOf(PlayerSettings::Switch s) const {
    switch (s) {
        case PlayerSettings::Switch::SoundEffects: return soundEffectsToggle.Get();
        case PlayerSettings::Switch::Music: return musicToggle.Get();
        case PlayerSettings::Switch::Vibration: return vibrationToggle.Get();
    }
    return nullptr;
}

void SettingsPopup::Start() {
    BasePopup::ThrottledClicks(openButton.Get()).Subscribe([this] { IsShown() ? Hide() : Show(); }).AddTo(this);
    BasePopup::ThrottledClicks(closeButton.Get()).Subscribe([this] { Hide(); }).AddTo(this);
    for (auto s : {PlayerSettings::Switch::SoundEffects, PlayerSettings::Switch::Music, PlayerSettings::Switch::Vibration}) {
        if (Engine::UI::Toggle* t = ToggleOf(s)) {
            t->SetIsOnWithoutNotify(PlayerSettings::IsOn(s));
            t->onValueChanged().Add([s](bool on) { PlayerSettings::Set(s, on); });
            TakeRowTaps(t);
        }
    }
    if (auto* t = fullScreenToggle.Get()) {
        t->onValueChanged().Add([](bool on) { Engine::Screen::SetFullScreen(on); });
        TakeRowTaps(t);
    }
    // Without full screen on this platform its row goes and the panel closes up over it.
    if (auto* row = fullScreenRow.Get(); row && !Engine::Screen::fullScreenSupported()) {
        auto* rowRect = row->GetComponent<Engine::RectTransform>();
        auto* panelRect = panel.Get() ? panel->GetComponent<Engine::RectTransform>() : nullptr;
        if (rowRect && panelRect) panelRect->SetSizeDelta(panelRect->sizeDelta() - Engine::Vector2(0, rowRect->sizeDelta().y + 12));
        row->SetActive(false);
    }
}

// The player can also leave full screen with the browser's own gesture or key.
void SettingsPopup::Update() {
    if (auto* t = fullScreenToggle.Get(); t && IsShown() && t->isOn() != Engine::Screen::fullScreen())
        t->SetIsOnWithoutNotify(Engine::Screen::fullScreen());
}

void SettingsPopup::TakeRowTaps(Engine::UI::Toggle* toggle) {
    // The whole row is the switch: a tap on its label counts as a tap on the box.
    Engine::Transform* row = toggle->transform()->parent();
    if (!row || (panel.Get() && row == panel.Get()->transform())) return;
    auto* background = row->gameObject()->GetComponent<Engine::UI::Image>();
    if (!background) return;
    background->SetRaycastTarget(true);
    auto* button = row->gameObject()->GetComponent<Engine::UI::Button>();
    if (!button) button = row->gameObject()->AddComponent<Engine::UI::Button>();
    Engine::Ref<Engine::UI::Toggle> ref(toggle);
    BasePopup::ThrottledClicks(button)
        .Subscribe([ref] {
            if (Engine::UI::Toggle* t = ref.Get(); t && t->interactable()) t->SetIsOn(!t->isOn());
        })
        .AddTo(this);
}

void SettingsPopup::Show() {
    // The switches read the store again: another run may have changed it.
    for (auto s : {PlayerSettings::Switch::SoundEffects, PlayerSettings::Switch::Music, PlayerSettings::Switch::Vibration})
        if (Engine::UI::Toggle* t = ToggleOf(s)) t->SetIsOnWithoutNotify(PlayerSettings::IsOn(s));
    if (auto* t = fullScreenToggle.Get()) t->SetIsOnWithoutNotify(Engine::Screen::fullScreen());
    if (auto* b = backdrop.Get()) b->SetActive(true);
    const bool wasShown = IsShown();
    if (auto* p = panel.Get()) p->SetActive(true);
    // A drag on the open panel is meant for the switches, not for the player underneath.
    if (auto* swipe = SwipeManager::Instance()) {
        if (!wasShown) steeredBeforeShow = swipe->IsSwipeValid();
        swipe->SetSwipeValid(false);
    }
}

void SettingsPopup::Hide() {
    const bool wasShown = IsShown();
    if (auto* p = panel.Get()) p->SetActive(false);
    if (auto* b = backdrop.Get()) b->SetActive(false);
    // Steering comes back only if it was on before (it stays off during the result).
    if (auto* swipe = SwipeManager::Instance(); swipe && wasShown) swipe->SetSwipeValid(steeredBeforeShow);
}

bool SettingsPopup::IsShown() const {
    auto* p = panel.Get();
    return p && p->activeSelf();
}

}  // namespace Tarn
