#pragma once
#include <string>
#include <string_view>

namespace Engine {

// The system clipboard (plain text) through SDL. Without a window system (headless runs) the
// text is kept inside the program instead, so copying and pasting within the game still works.
class Clipboard {
public:
    // False when the text could not be placed anywhere.
    static bool SetText(std::string_view text);
    static std::string GetText();
    // Whether the system clipboard is in use (SDL's video part is running).
    static bool IsSystemClipboard();
};

}  // namespace Engine
