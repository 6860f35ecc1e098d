#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tarn/engine/core/Math.h"

namespace Engine::UI {

// A stretch of text in one colour.
struct RichTextRun {
    std::string text;
    Color color;
    bool tagged = false;  // the colour came from a tag
    bool operator==(const RichTextRun&) const = default;
};

// Splits text marked up with colour tags into runs: "<color=red>", "<color=#rrggbb>",
// "<color=#rrggbbaa>" (the value may be quoted) up to the matching "</color>". Tags nest; the
// innermost colour wins. A tag that is not well formed, names an unknown colour, or has no partner
// stays in the text as it was typed, so any input gives readable output. Text outside tags gets
// `baseColor`. Neighbouring runs of the same colour are merged.
std::vector<RichTextRun> ParseRichText(std::string_view text, const Color& baseColor);

// The text without its well-formed colour tags.
std::string StripRichText(std::string_view text);

// "red", "#ff0000", "#ff000080", "#f00"; names are case-insensitive. False for anything else.
bool ParseHtmlColor(std::string_view value, Color& out);

}  // namespace Engine::UI
