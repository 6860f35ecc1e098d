#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/ui/TextAnchor.h"

namespace Engine {
class Font;
}

namespace Engine::UI {

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct TextSettings {
    Font* font = nullptr;
    int fontSize = 14;               // canvas units
    float pixelScale = 1.f;          // screen pixels per canvas unit (glyphs are made at that size)
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.f;
    bool richText = true;
    Color color = Color::White();
    Rect rect;                       // the area to lay out in, canvas units
};

// Text laid out in a rectangle: glyph quads (canvas units, y up) and where the caret can stand.
struct TextLayout {
    struct Quad {
        int page;
        Vector4 uv;
        float x0, y0, x1, y1;
        Color color;
    };
    struct Caret {
        Vector2 position;  // on the baseline
        int line;
    };
    std::vector<Quad> quads;
    // One stop before each shown character and one after the last; index = character index of
    // the plain text (tags removed).
    std::vector<Caret> carets;
    std::u32string characters;       // the plain text as characters
    float lineHeight = 0;
    float ascent = 0;
    int lineCount = 0;
    float width = 0;                 // widest line
    float height = 0;                // all lines
};

// Lays out UTF-8 text (invalid bytes show as U+FFFD). Breaks lines at "\n", and when wrapping at
// spaces and around CJK characters (a word longer than the line is broken where it must be).
TextLayout LayoutText(std::string_view text, const TextSettings& settings);

// UTF-8 to characters and back; invalid sequences become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace Engine::UI
