#include "tarn/game/services/AppPause.h"

#include <variant>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/input/Input.h"
#include "tarn/game/services/InputWatch.h"
#include "tarn/game/services/SoundManager.h"

namespace Tarn {

namespace {
struct PauseState {
    // One bit per holder, so a holder that repeats itself cannot keep the game paused for ever.
    unsigned holders = 0;
    // The time scale from before the pause, so a game that slowed time gets it back as it was.
    float resumeScale = 1.f;
};

constexpr unsigned BitOf(AppPause::Holder who) { return 1u << static_cast<unsigned>(who); }
}  // namespace

void AppPause::Install(Engine::Runtime& runtime) {
    WatchInputEvents<AppPause>(runtime, [](const Engine::InputEvent& ev) {
        if (const auto* focus = std::get_if<Engine::FocusEvent>(&ev)) Hold(Holder::Focus, !focus->focused);
    });
}

void AppPause::Hold(Holder who, bool held) {
    auto& state = Engine::CurrentService<PauseState>();
    const bool wasPaused = state.holders != 0;
    state.holders = held ? (state.holders | BitOf(who)) : (state.holders & ~BitOf(who));
    const bool paused = state.holders != 0;
    if (paused == wasPaused) return;
    if (paused) {
        state.resumeScale = Engine::Time::timeScale();
        Engine::Time::SetTimeScale(0.f);
    } else {
        Engine::Time::SetTimeScale(state.resumeScale);
    }
    if (SoundManager* sound = SoundManager::Instance()) sound->SetPaused(paused);
}

void AppPause::SetPaused(bool paused) { Hold(Holder::Platform, paused); }

bool AppPause::IsPaused() {
    const auto* state = Engine::FindCurrentService<PauseState>();
    return state && state->holders != 0;
}

bool AppPause::IsHeldBy(Holder who) {
    const auto* state = Engine::FindCurrentService<PauseState>();
    return state && (state->holders & BitOf(who)) != 0;
}

}  // namespace Tarn
