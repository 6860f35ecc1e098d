#include "engine/services/Clipboard.h"

#include <SDL.h>

#include <mutex>

#include "engine/core/Log.h"

namespace Engine {

namespace {
struct Fallback {
    std::mutex mutex;
    std::string text;
    bool noted = false;
};
Fallback& Local() {
    static Fallback f;
    return f;
}
}  // namespace

bool Clipboard::IsSystemClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool Clipboard::SetText(std::string_view text) {
    if (IsSystemClipboard()) {
        std::string copy(text);
        if (SDL_SetClipboardText(copy.c_str()) == 0) return true;
        Log::ErrorF("Cannot set the clipboard: {}", SDL_GetError());
        return false;
    }
    auto& f = Local();
    std::lock_guard lock(f.mutex);
    if (!f.noted) {
        f.noted = true;
        Log::Info("No window system: the clipboard is kept inside the program");
    }
    f.text = std::string(text);
    return true;
}

std::string Clipboard::GetText() {
    if (IsSystemClipboard()) {
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }
    auto& f = Local();
    std::lock_guard lock(f.mutex);
    return f.text;
}

}  // namespace Engine
