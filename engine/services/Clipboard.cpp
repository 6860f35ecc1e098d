/*
 * Sets and reads plain clipboard text, choosing on each call between SDL's clipboard and a string
 * kept in the program. The program's own string serves web builds and runs where SDL's video part
 * is not started.
 */
#include "tarn/engine/services/Clipboard.h"

#ifndef __EMSCRIPTEN__
#include <SDL.h>
#endif

#include <mutex>

#include "tarn/engine/core/Log.h"

namespace Engine {

namespace {
struct Fallback {
    // Guards both text and noted.
    std::mutex mutex;
    std::string text;
    bool noted = false;
};
Fallback& Local() {
    static Fallback f;
    return f;
}
}  // namespace

#ifdef __EMSCRIPTEN__
// The browser's clipboard answers only asynchronously and after a permission prompt; copying and
// pasting stays inside the game.
bool Clipboard::IsSystemClipboard() { return false; }
#else
bool Clipboard::IsSystemClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
#endif

bool Clipboard::SetText(std::string_view text) {
#ifndef __EMSCRIPTEN__
    if (IsSystemClipboard()) {
        // SDL needs a terminated C string, which a string_view does not promise.
        std::string copy(text);
        if (SDL_SetClipboardText(copy.c_str()) == 0) return true;
        Log::ErrorF("Cannot set the clipboard: {}", SDL_GetError());
        return false;
    }
#endif
    auto& f = Local();
    std::lock_guard lock(f.mutex);
    // The notice is logged on the first fallback copy only.
    if (!f.noted) {
        f.noted = true;
        Log::Info("No window system: the clipboard is kept inside the program");
    }
    f.text = std::string(text);
    return true;
}

std::string Clipboard::GetText() {
#ifndef __EMSCRIPTEN__
    if (IsSystemClipboard()) {
        char* text = SDL_GetClipboardText();
        // SDL may return null, from which a std::string must not be built.
        std::string out = text ? text : "";
        // The text SDL returns belongs to the caller and must be released with SDL_free, after it
        // has been copied.
        SDL_free(text);
        return out;
    }
#endif
    auto& f = Local();
    std::lock_guard lock(f.mutex);
    return f.text;
}

}  // namespace Engine
