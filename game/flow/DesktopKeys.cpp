#include "tarn/game/flow/DesktopKeys.h"

#include <variant>

#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/input/Input.h"
#include "tarn/game/services/AppPause.h"
#include "tarn/game/services/InputWatch.h"
#include "tarn/game/ui/PopupManager.h"
#include "tarn/game/ui/YesNoPopup.h"

namespace Tarn {

namespace {
struct KeysState {
    Engine::Ref<YesNoPopup> pausePopup;
};

void OpenPausePopup() {
    auto& state = Engine::CurrentService<KeysState>();
    if (state.pausePopup.Get()) return;
    PopupManager* popups = PopupManager::Instance();
    YesNoPopup* popup = popups ? popups->YesNoPopup() : nullptr;
    if (!popup) return;
    // Resume is the highlighted answer; Quit is the popup's plain close button, which also closes it.
    popup->Init(DesktopKeys::PauseMessage, "Resume", "Quit", {});
    if (Engine::UI::Button* quit = popup->CloseButton())
        popup->AddDisposable(quit->OnClickAsObservable().Subscribe([] { Engine::Application::Quit(0); }));
    popup->SetClosedEvent([] { AppPause::Hold(AppPause::Holder::Menu, false); });
    state.pausePopup = popup;
    AppPause::Hold(AppPause::Holder::Menu, true);
}
}  // namespace

void DesktopKeys::Install(Engine::Runtime& runtime) {
    WatchInputEvents<DesktopKeys>(runtime, [](const Engine::InputEvent& ev) {
        const auto* key = std::get_if<Engine::KeyEvent>(&ev);
        if (!key || !key->down || key->repeat) return;
        if (key->key == Engine::KeyCode::F11)
            Engine::Screen::SetResolution(Engine::Screen::width(), Engine::Screen::height(),
                                          !Engine::Screen::fullScreen());
        else if (key->key == Engine::KeyCode::Escape)
            OpenPausePopup();
    });
}

}  // namespace Tarn
