#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

// Opens web pages in the system's browser. Only absolute http and https addresses with a host
// and without spaces or control characters are opened; anything else (files, other programs'
// schemes, text that a launcher could take for options) is refused with a log line.
class UrlOpener {
public:
    using Handler = std::function<bool(const std::string& url)>;

    // True when the address was handed to the browser.
    static bool Open(std::string_view url);
    static bool IsOpenable(std::string_view url);

    // Escapes text for a URL the way a form does: UTF-8 bytes, letters, digits and "-._*" kept,
    // space as "+", everything else as %XX (upper-case hex).
    static std::string EscapeURL(std::string_view text);

    // Replaces what opens a checked address (tests; another platform). Empty: the system's
    // browser through SDL.
    static void SetHandler(Handler handler);
};

}  // namespace Engine
