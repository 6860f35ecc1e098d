#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Toggle.h"
#include "tarn/game/services/PlayerSettings.h"

namespace Tarn {

// The gear button's panel: switches for sound effects, music and vibration, read from and
// written to the player's settings as they are flipped, and, where the platform offers it (the
// browser), one for full screen that follows the screen's state.
class SettingsPopup : public Engine::Component {
public:
    void Show();
    void Hide();
    bool IsShown() const;

    Engine::UI::Toggle* ToggleOf(PlayerSettings::Switch s) const;
    Engine::UI::Toggle* FullScreenToggle() const { return fullScreenToggle.Get(); }
    Engine::UI::Button* OpenButton() const { return openButton.Get(); }
    Engine::UI::Button* CloseButton() const { return closeButton.Get(); }
    Engine::GameObject* Backdrop() const { return backdrop.Get(); }
    Engine::GameObject* Panel() const { return panel.Get(); }

    template <class V>
    void VisitFields(V& v) {
        v("panel", panel);
        v("backdrop", backdrop);
        v("openButton", openButton);
        v("closeButton", closeButton);
        v("soundEffectsToggle", soundEffectsToggle);
        v("musicToggle", musicToggle);
        v("vibrationToggle", vibrationToggle);
        v("fullScreenRow", fullScreenRow);
        v("fullScreenToggle", fullScreenToggle);
    }

protected:
    void Start() override;
    void Update() override;

private:
    void TakeRowTaps(Engine::UI::Toggle* toggle);

    Engine::Ref<Engine::GameObject> panel;
    // Dims the game and takes the touches meant for the HUD under the panel while it is open.
    Engine::Ref<Engine::GameObject> backdrop;
    Engine::Ref<Engine::UI::Button> openButton;
    Engine::Ref<Engine::UI::Button> closeButton;
    Engine::Ref<Engine::UI::Toggle> soundEffectsToggle;
    Engine::Ref<Engine::UI::Toggle> musicToggle;
    Engine::Ref<Engine::UI::Toggle> vibrationToggle;
    Engine::Ref<Engine::GameObject> fullScreenRow;
    Engine::Ref<Engine::UI::Toggle> fullScreenToggle;
    bool steeredBeforeShow = true;
};

}  // namespace Tarn
