#include "game/services/AppPause.h"

#include <variant>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/services/SoundManager.h"

namespace Tarn {

namespace {
struct PauseState {
    bool paused = false;
    // The time scale from before the pause, so a game that slowed time gets it back as it was.
    float resumeScale = 1.f;
    bool watching = false;
};
}  // namespace

void AppPause::Install(Engine::Runtime& runtime) {
    // The input of a runtime exists once it runs, so the watch starts with its first scene.
    runtime.beforeSceneLoad().Add([] {
        auto& state = Engine::CurrentService<PauseState>();
        if (state.watching) return;
        state.watching = true;
        Engine::Input::applied().Add([](long, float, const std::vector<Engine::InputEvent>& events) {
            for (const auto& ev : events)
                if (const auto* focus = std::get_if<Engine::FocusEvent>(&ev)) SetPaused(!focus->focused);
        });
    });
}

void AppPause::SetPaused(bool paused) {
    auto& state = Engine::CurrentService<PauseState>();
    if (state.paused == paused) return;
    state.paused = paused;
    if (paused) {
        state.resumeScale = Engine::Time::timeScale();
        Engine::Time::SetTimeScale(0.f);
    } else {
        Engine::Time::SetTimeScale(state.resumeScale);
    }
    if (SoundManager* sound = SoundManager::Instance()) sound->SetPaused(paused);
}

bool AppPause::IsPaused() {
    const auto* state = Engine::FindCurrentService<PauseState>();
    return state && state->paused;
}

}  // namespace Tarn
