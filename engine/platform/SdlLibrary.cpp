// SDL, opened the first time the program asks it for something rather than when the program starts:
// headless runs (tests, the bot, benchmarks) never open a window or an audio device, and SDL brings
// some forty shared libraries with it (X11, Wayland, PulseAudio, ALSA, D-Bus and theirs), all of which
// the dynamic linker would otherwise load and relocate before main().
//
// The functions below carry SDL's own names and signatures (SDL.h declares them, so the compiler holds
// each one to SDL's), and the program links them instead of libSDL2: each forwards to the library's
// function, opening the library on its first call. A program that links libSDL2 itself as well (a test
// that drives SDL directly) gets the same library through both.
#include <SDL.h>

#include <atomic>
#include <mutex>
#include <string>

#include "tarn/engine/core/SharedLibrary.h"

// Every SDL function the engine calls: return type, name without the prefix, parameters, arguments,
// and what it returns when the library cannot be opened (SDL's own failure value).
#define TARN_SDL_FUNCTIONS(F, V)                                                                                  \
    F(int, GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value), -1)                                      \
    F(int, GL_GetAttribute, (SDL_GLattr attr, int* value), (attr, value), -1)                                     \
    F(SDL_bool, SetHint, (const char* name, const char* value), (name, value), SDL_FALSE)                         \
    F(int, InitSubSystem, (Uint32 flags), (flags), -1)                                                            \
    V(QuitSubSystem, (Uint32 flags), (flags))                                                                     \
    F(int, GL_SetSwapInterval, (int interval), (interval), -1)                                                    \
    F(int, GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context), -1)                   \
    F(SDL_GLContext, GL_CreateContext, (SDL_Window * window), (window), nullptr)                                  \
    F(SDL_GLContext, GL_GetCurrentContext, (void), (), nullptr)                                                   \
    V(GL_DeleteContext, (SDL_GLContext context), (context))                                                       \
    V(GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h))                                  \
    V(GL_SwapWindow, (SDL_Window * window), (window))                                                             \
    F(SDL_Window*, CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),                   \
      (title, x, y, w, h, flags), nullptr)                                                                        \
    V(DestroyWindow, (SDL_Window * window), (window))                                                             \
    V(ShowWindow, (SDL_Window * window), (window))                                                                \
    V(SetWindowTitle, (SDL_Window * window, const char* title), (window, title))                                  \
    V(SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h))                                         \
    V(GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))                                       \
    F(int, GetWindowDisplayIndex, (SDL_Window * window), (window), -1)                                            \
    F(int, GetDisplayDPI, (int displayIndex, float* ddpi, float* hdpi, float* vdpi),                              \
      (displayIndex, ddpi, hdpi, vdpi), -1)                                                                       \
    F(int, ShowSimpleMessageBox, (Uint32 flags, const char* title, const char* message, SDL_Window* window),      \
      (flags, title, message, window), -1)                                                                        \
    F(int, PollEvent, (SDL_Event * event), (event), 0)                                                            \
    V(StartTextInput, (void), ())                                                                                 \
    F(int, SetClipboardText, (const char* text), (text), -1)                                                      \
    F(char*, GetClipboardText, (void), (), nullptr)                                                               \
    V(free, (void* mem), (mem))                                                                                   \
    F(int, OpenURL, (const char* url), (url), -1)                                                                 \
    F(SDL_AudioDeviceID, OpenAudioDevice,                                                                         \
      (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int changes),    \
      (device, iscapture, desired, obtained, changes), 0)                                                         \
    V(PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on))                                   \
    F(int, QueueAudio, (SDL_AudioDeviceID dev, const void* data, Uint32 len), (dev, data, len), -1)               \
    F(Uint32, GetQueuedAudioSize, (SDL_AudioDeviceID dev), (dev), 0)                                              \
    V(CloseAudioDevice, (SDL_AudioDeviceID dev), (dev))                                                           \
    F(int, NumJoysticks, (void), (), 0)                                                                           \
    F(SDL_bool, IsGameController, (int joystick_index), (joystick_index), SDL_FALSE)                              \
    F(SDL_GameController*, GameControllerOpen, (int joystick_index), (joystick_index), nullptr)                   \
    V(GameControllerClose, (SDL_GameController * gamecontroller), (gamecontroller))                               \
    F(SDL_bool, GameControllerGetAttached, (SDL_GameController * gamecontroller), (gamecontroller), SDL_FALSE)    \
    F(SDL_bool, GameControllerHasRumble, (SDL_GameController * gamecontroller), (gamecontroller), SDL_FALSE)      \
    F(int, GameControllerRumble,                                                                                  \
      (SDL_GameController * gamecontroller, Uint16 low_frequency_rumble, Uint16 high_frequency_rumble,            \
       Uint32 duration_ms),                                                                                       \
      (gamecontroller, low_frequency_rumble, high_frequency_rumble, duration_ms), -1)

namespace {

struct Library {
#define TARN_SDL_SLOT(ret, name, params, args, ...) ret(SDLCALL* name) params = nullptr;
#define TARN_SDL_VOID_SLOT(name, params, args) void(SDLCALL* name) params = nullptr;
    TARN_SDL_FUNCTIONS(TARN_SDL_SLOT, TARN_SDL_VOID_SLOT)
#undef TARN_SDL_SLOT
#undef TARN_SDL_VOID_SLOT
    Uint32(SDLCALL* WasInit)(Uint32 flags) = nullptr;
    const char*(SDLCALL* GetError)(void) = nullptr;
    bool ok = false;
    std::string error;
};

Library g_library;
std::once_flag g_once;
// Set once the library is open: until then nothing of SDL can have been initialised.
std::atomic<bool> g_opened{false};

const Library& Open() {
    std::call_once(g_once, [] {
        Library& l = g_library;
        Engine::detail::SharedLibrary sdl("libSDL2-2.0.so.0", "SDL");
        auto find = [&](auto& slot, const char* name) { sdl.Find(slot, name); };
#define TARN_SDL_FIND(ret, name, params, args, ...) find(l.name, "SDL_" #name);
#define TARN_SDL_VOID_FIND(name, params, args) find(l.name, "SDL_" #name);
        TARN_SDL_FUNCTIONS(TARN_SDL_FIND, TARN_SDL_VOID_FIND)
#undef TARN_SDL_FIND
#undef TARN_SDL_VOID_FIND
        find(l.WasInit, "SDL_WasInit");
        find(l.GetError, "SDL_GetError");
        l.ok = sdl.ok();
        l.error = sdl.error();
        g_opened.store(l.ok, std::memory_order_release);
    });
    return g_library;
}

}  // namespace

extern "C" {

#define TARN_SDL_FORWARD(ret, name, params, args, failed) \
    ret SDLCALL SDL_##name params {                        \
        const Library& l = Open();                         \
        return l.ok ? l.name args : failed;                \
    }
#define TARN_SDL_VOID_FORWARD(name, params, args) \
    void SDLCALL SDL_##name params {              \
        const Library& l = Open();                \
        if (l.ok) l.name args;                    \
    }
TARN_SDL_FUNCTIONS(TARN_SDL_FORWARD, TARN_SDL_VOID_FORWARD)
#undef TARN_SDL_FORWARD
#undef TARN_SDL_VOID_FORWARD

// Asking whether a part of SDL is running does not open it: before it is open, none is.
Uint32 SDLCALL SDL_WasInit(Uint32 flags) { return g_opened.load(std::memory_order_acquire) ? g_library.WasInit(flags) : 0; }

const char* SDLCALL SDL_GetError(void) {
    const Library& l = Open();
    return l.ok ? l.GetError() : l.error.c_str();
}

}  // extern "C"
