#include "tarn/game/flow/DesktopKeys.h"

#include <variant>

#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/game/services/AdNetworkManager.h"
#include "tarn/game/services/AppPause.h"
#include "tarn/game/services/InputWatch.h"
#include "tarn/game/ui/BasePopup.h"
#include "tarn/game/ui/PopupManager.h"
#include "tarn/game/ui/SettingsPopup.h"
#include "tarn/game/ui/YesNoPopup.h"

namespace Tarn {

namespace {
struct KeysState {
    Engine::Ref<YesNoPopup> pausePopup;
    // The pause popup was opened by a lost focus: the first touch after the focus is back closes it.
    bool forFocus = false;
    bool focusBack = false;
};

void OpenPausePopup(bool forFocus) {
    auto& state = Engine::CurrentService<KeysState>();
    if (state.pausePopup.Get()) return;
    PopupManager* popups = PopupManager::Instance();
    YesNoPopup* popup = popups ? popups->YesNoPopup() : nullptr;
    if (!popup) return;
    // Resume is the highlighted answer; Quit is the popup's plain close button, which also closes it.
    popup->Init(DesktopKeys::PauseMessage, "Resume", "Quit", {});
    if (Engine::UI::Button* quit = popup->CloseButton())
        popup->AddDisposable(quit->OnClickAsObservable().Subscribe([] { Engine::Application::Quit(0); }));
    popup->SetClosedEvent([] {
        Engine::CurrentService<KeysState>().forFocus = false;
        AppPause::Hold(AppPause::Holder::Menu, false);
    });
    state.pausePopup = popup;
    state.forFocus = forFocus;
    state.focusBack = false;
    AppPause::Hold(AppPause::Holder::Menu, true);
}

bool AdvertShown() {
    if (!AdNetworkManager::HasInstance()) return false;
    AdNetworkManager* ads = AdNetworkManager::Instance();
    return ads && (ads->IsInterstitialShowing() || ads->IsRewardShowing());
}

// The popup on top of the popup layer, if any is open.
BasePopup* TopPopup() {
    PopupManager* popups = PopupManager::Instance();
    Engine::Transform* holder = popups ? popups->PopupHolder() : nullptr;
    if (!holder) return nullptr;
    for (int i = holder->childCount() - 1; i >= 0; --i) {
        Engine::GameObject* child = holder->GetChild(i)->gameObject();
        if (!child->activeSelf()) continue;
        auto* popup = child->GetComponent<BasePopup>();
        if (popup && !popup->IsHidden()) return popup;
    }
    return nullptr;
}

// Escape backs out of what is on top: a popup, then the settings; with nothing open it pauses.
// An advert on screen keeps it for itself.
void OnEscape() {
    if (AdvertShown()) return;
    if (BasePopup* popup = TopPopup()) {
        popup->Hide();
        return;
    }
    for (auto* settings : Engine::FindObjectsOfType<SettingsPopup>()) {
        if (settings->IsShown()) {
            settings->Hide();
            return;
        }
    }
    OpenPausePopup(false);
}

void OnFocus(bool focused) {
    auto& state = Engine::CurrentService<KeysState>();
    if (!focused) {
        // Nothing else on screen would say why the game stopped.
        if (!AdvertShown()) OpenPausePopup(true);
        state.focusBack = false;
        return;
    }
    state.focusBack = state.forFocus;
}

void OnPointerDown() {
    auto& state = Engine::CurrentService<KeysState>();
    if (!state.forFocus || !state.focusBack) return;
    state.forFocus = state.focusBack = false;
    if (YesNoPopup* popup = state.pausePopup.Get()) popup->Hide();
}
}  // namespace

void DesktopKeys::Install(Engine::Runtime& runtime) {
    WatchInputEvents<DesktopKeys>(runtime, [](const Engine::InputEvent& ev) {
        if (const auto* focus = std::get_if<Engine::FocusEvent>(&ev)) {
            OnFocus(focus->focused);
            return;
        }
        if (const auto* pointer = std::get_if<Engine::PointerEvent>(&ev)) {
            if (pointer->type == Engine::PointerEventType::Down) OnPointerDown();
            return;
        }
        const auto* key = std::get_if<Engine::KeyEvent>(&ev);
        if (!key || !key->down || key->repeat) return;
        if (key->key == Engine::KeyCode::F11)
            Engine::Screen::SetResolution(Engine::Screen::width(), Engine::Screen::height(),
                                          !Engine::Screen::fullScreen());
        else if (key->key == Engine::KeyCode::Escape)
            OnEscape();
    });
}

}  // namespace Tarn
