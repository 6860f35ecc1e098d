#pragma once
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"

namespace Tarn {

// Hands every input event of the current runtime to `onEvent`, from its first scene on: a runtime's
// input exists only once it runs. `Tag` names the watcher, so each one watches once per runtime however
// many scenes load.
template <class Tag>
void WatchInputEvents(Engine::Runtime& runtime, void (*onEvent)(const Engine::InputEvent&)) {
    struct Watching {
        bool on = false;
    };
    runtime.beforeSceneLoad().Add([onEvent] {
        bool& on = Engine::CurrentService<Watching>().on;
        if (on) return;
        on = true;
        Engine::Input::applied().Add([onEvent](long, float, const std::vector<Engine::InputEvent>& events) {
            for (const auto& ev : events) onEvent(ev);
        });
    });
}

}  // namespace Tarn
