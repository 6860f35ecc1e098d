#include "tarn/game/ui/SettingsPopup.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/Image.h"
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
