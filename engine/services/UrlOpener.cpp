/*
 * Checks web addresses, opens them and escapes text for use in them. Open passes an address
 * through IsOpenable first, then gives it to the installed handler or, without one, to the
 * platform's own way of opening pages. The handler is shared by the whole process and guarded by
 * one mutex.
 */
#include "tarn/engine/services/UrlOpener.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <SDL.h>
#endif

#include <cctype>
#include <mutex>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Strings.h"

namespace Engine {

namespace {
std::mutex& HandlerMutex() {
    static std::mutex m;
    return m;
}
UrlOpener::Handler& CurrentHandler() {
    static UrlOpener::Handler h;
    return h;
}

#ifdef __EMSCRIPTEN__
// A new tab without a way back to the game's page.
EM_JS(int, tarn_web_open_url, (const char* url), {
    var w = window.open(UTF8ToString(url), '_blank', 'noopener');
    return w !== null ? 1 : 0;
});
#endif

bool OpenWithSdl(const std::string& url) {
#ifdef __EMSCRIPTEN__
    if (!tarn_web_open_url(url.c_str())) {
        Log::Error("Cannot open a web page: the browser blocked the new window");
        return false;
    }
    return true;
#else
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::ErrorF("Cannot open a web page: {}", SDL_GetError());
        return false;
    }
    return true;
#endif
}

using Strings::StartsWithIgnoreCase;
}  // namespace

bool UrlOpener::IsOpenable(std::string_view url) {
    std::size_t rest;
    if (StartsWithIgnoreCase(url, "https://")) rest = 8;
    else if (StartsWithIgnoreCase(url, "http://")) rest = 7;
    else return false;
    // The unsigned type matters: with a signed char, UTF-8 bytes from 0x80 up would be negative
    // and count as control characters.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    // A host must follow: not empty, not starting with a path, query or fragment.
    if (rest >= url.size()) return false;
    char first = url[rest];
    return first != '/' && first != '?' && first != '#' && first != ':' && first != '@';
}

bool UrlOpener::Open(std::string_view url) {
    if (!IsOpenable(url)) {
        // The text itself may be anything; only its length is logged.
        Log::WarningF("Not opening an address that is not a plain http or https web address ({} characters)", url.size());
        return false;
    }
    // The handler is copied under the lock and called after it is released, so a handler may
    // itself call SetHandler or Open without deadlocking.
    Handler handler;
    {
        std::lock_guard lock(HandlerMutex());
        handler = CurrentHandler();
    }
    std::string text(url);
    return handler ? handler(text) : OpenWithSdl(text);
}

std::string UrlOpener::EscapeURL(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The worst case is three output characters for each input byte.
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // The high four bits give the first digit and the low four the second: '&' is 0x26 and
            // becomes "%26", so "a b&c" becomes "a+b%26c".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void UrlOpener::SetHandler(Handler handler) {
    std::lock_guard lock(HandlerMutex());
    CurrentHandler() = std::move(handler);
}

}  // namespace Engine
