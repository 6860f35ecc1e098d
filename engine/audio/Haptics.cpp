#include "tarn/engine/audio/Haptics.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <SDL.h>
#endif

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine {

namespace {

// A test's handler ends with its runtime.
struct CustomHandler {
    Haptics::Handler handler;
};

#ifdef __EMSCRIPTEN__
// The Vibration API, where the browser has one (phones mostly); elsewhere nothing happens.
EM_JS(void, tarn_web_vibrate, (int ms), {
    if (typeof navigator !== 'undefined' && navigator.vibrate) navigator.vibrate(ms);
});

void DesktopVibrate(int milliseconds) {
    Log::DebugF("Vibrate {} ms", milliseconds);
    if (milliseconds > 0) tarn_web_vibrate(milliseconds);
}
#else
// The controller found on first use is kept until it is unplugged.
SDL_GameController* g_controller = nullptr;

SDL_GameController* FindRumbleController() {
    if (g_controller && SDL_GameControllerGetAttached(g_controller)) return g_controller;
    if (g_controller) {
        SDL_GameControllerClose(g_controller);
        g_controller = nullptr;
    }
    // Only the window build talks to input devices; headless runs never open any.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        if (SDL_GameControllerHasRumble(c)) {
            g_controller = c;
            return c;
        }
        SDL_GameControllerClose(c);
    }
    return nullptr;
}

void DesktopVibrate(int milliseconds) {
    Log::DebugF("Vibrate {} ms", milliseconds);
    if (milliseconds <= 0) return;
    if (SDL_GameController* c = FindRumbleController()) {
        SDL_GameControllerRumble(c, 0xA000, 0xC000, static_cast<Uint32>(milliseconds));
    }
}

#endif

}  // namespace

void Haptics::Vibrate(int milliseconds) {
    if (auto* custom = FindCurrentService<CustomHandler>(); custom && custom->handler) custom->handler(milliseconds);
    else DesktopVibrate(milliseconds);
}

void Haptics::SetHandler(Handler handler) {
    // Clearing after the runtime ended has nothing left to clear.
    if (!handler && !FindCurrentService<CustomHandler>()) return;
    CurrentService<CustomHandler>().handler = std::move(handler);
}

}  // namespace Engine
