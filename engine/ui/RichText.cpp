/*
 * Splits colour-tagged text into coloured runs in two passes. The first cuts the input into text,
 * opening and closing tokens and pairs the tags; the second walks the tokens with a stack of
 * colours and emits text in the colour on top. Pairing comes first because whether an opening tag
 * is markup or plain text depends on what follows it. Stripping tags reuses the same parse, so
 * both agree on what counts as a tag.
 */
#include "tarn/engine/ui/RichText.h"

#include <cctype>
#include <optional>

#include "tarn/engine/core/Strings.h"

namespace Engine::UI {

namespace {

// Colours are packed as 0xRRGGBBAA, the order FromRgba unpacks, with alpha in the lowest byte.
struct NamedColor {
    const char* name;
    std::uint32_t rgba;
};
constexpr NamedColor kNamed[] = {
    {"aqua", 0x00ffffff},      {"black", 0x000000ff},  {"blue", 0x0000ffff},    {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},      {"darkblue", 0x0000a0ff}, {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},
    {"grey", 0x808080ff},      {"gray", 0x808080ff},   {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff},   {"maroon", 0x800000ff}, {"navy", 0x000080ff},    {"olive", 0x808000ff},
    {"orange", 0xffa500ff},    {"purple", 0x800080ff}, {"red", 0xff0000ff},     {"silver", 0xc0c0c0ff},
    {"teal", 0x008080ff},      {"white", 0xffffffff},  {"yellow", 0xffff00ff},
};

using Strings::EqualsIgnoreCase;

// Returns -1 for anything but a hex digit, which ParseHtmlColor uses to reject a value before
// decoding it.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Color FromRgba(std::uint32_t v) {
    return {((v >> 24) & 255) / 255.f, ((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f};
}

enum class TokenKind { Text, Open, Close };
// The offsets point into the string given to Tokenise, with `end` exclusive. `color` has meaning
// only for an opening tag, and `matched` stays false for plain text and for tags without a
// partner.
struct Token {
    TokenKind kind;
    std::size_t begin, end;  // the raw text of the token
    Color color;
    bool matched = false;
};

// Reads a tag starting at text[pos] == '<'; returns its end (one past '>') or 0 when it is not a
// colour tag.
std::size_t ReadTag(std::string_view text, std::size_t pos, TokenKind& kind, Color& color) {
    // Takes the first '>' even if another '<' comes before it. In "<b <color=red>" the first '<'
    // fails, and the caller then moves on and finds the tag at the second.
    std::size_t close = text.find('>', pos + 1);
    if (close == std::string_view::npos) return 0;
    std::string_view body = text.substr(pos + 1, close - pos - 1);
    if (EqualsIgnoreCase(body, "/color")) {
        kind = TokenKind::Close;
        return close + 1;
    }
    constexpr std::string_view kPrefix = "color=";
    // The `<=` demands at least one character after the prefix, so "<color=>" is not a tag.
    if (body.size() <= kPrefix.size() || !EqualsIgnoreCase(body.substr(0, kPrefix.size()), kPrefix)) return 0;
    std::string_view value = body.substr(kPrefix.size());
    // The size test keeps a lone quote from serving as both ends, which would make size() - 2
    // wrap.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (!ParseHtmlColor(value, color)) return 0;
    kind = TokenKind::Open;
    return close + 1;
}

// Text is gathered from `textStart` and flushed when a tag is found. "a<color=red>b</color>" gives
// text [0,1), open [1,12), text [12,13) and close [13,21).
std::vector<Token> Tokenise(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t textStart = 0;
    auto flushText = [&](std::size_t end) {
        if (end > textStart) tokens.push_back({TokenKind::Text, textStart, end, {}});
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            TokenKind kind;
            Color color;
            if (std::size_t end = ReadTag(text, i, kind, color)) {
                flushText(i);
                tokens.push_back({kind, i, end, color});
                i = end;
                textStart = i;
                continue;
            }
        }
        ++i;
    }
    flushText(text.size());
    // Pair each closing tag with the nearest open one; whatever stays unpaired is plain text.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // In "<color=red>a<color=blue>b</color>" the closing tag pairs with blue, so the red tag
        // remains unmatched and is shown as typed.
        if (tokens[i].kind == TokenKind::Open) open.push_back(i);
        else if (tokens[i].kind == TokenKind::Close && !open.empty()) {
            tokens[open.back()].matched = true;
            tokens[i].matched = true;
            open.pop_back();
        }
    }
    return tokens;
}

}  // namespace

// Writes `out` only on success.
bool ParseHtmlColor(std::string_view v, Color& out) {
    if (v.empty()) return false;
    if (v[0] == '#') {
        std::string_view h = v.substr(1);
        // Checking every digit first means the two lambdas below never see -1.
        for (char c : h)
            if (Hex(c) < 0) return false;
        auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(Hex(h[i]) * 16 + Hex(h[i + 1])); };
        // Multiplying by 17 repeats the digit: 'f' gives 255 and '8' gives 136, which is 0x88.
        auto nib = [&](std::size_t i) { return static_cast<std::uint32_t>(Hex(h[i]) * 17); };
        std::uint32_t r, g, b, a = 255;
        switch (h.size()) {
            case 3: r = nib(0); g = nib(1); b = nib(2); break;
            case 4: r = nib(0); g = nib(1); b = nib(2); a = nib(3); break;
            case 6: r = byte(0); g = byte(2); b = byte(4); break;
            case 8: r = byte(0); g = byte(2); b = byte(4); a = byte(6); break;
            default: return false;
        }
        out = FromRgba((r << 24) | (g << 16) | (b << 8) | a);
        return true;
    }
    for (const auto& n : kNamed) {
        if (EqualsIgnoreCase(v, n.name)) {
            out = FromRgba(n.rgba);
            return true;
        }
    }
    return false;
}

std::vector<RichTextRun> ParseRichText(std::string_view text, const Color& baseColor) {
    std::vector<RichTextRun> runs;
    std::vector<Color> stack;
    auto emit = [&](std::string_view piece) {
        if (piece.empty()) return;
        bool tagged = !stack.empty();
        Color c = tagged ? stack.back() : baseColor;
        // Merging also needs the same `tagged` flag, so text tagged with the base colour stays
        // apart from untagged text beside it.
        if (!runs.empty() && runs.back().color == c && runs.back().tagged == tagged) runs.back().text.append(piece);
        else runs.push_back({std::string(piece), c, tagged});
    };
    for (const Token& t : Tokenise(text)) {
        std::string_view raw = text.substr(t.begin, t.end - t.begin);
        if (t.kind == TokenKind::Text || !t.matched) emit(raw);
        else if (t.kind == TokenKind::Open) stack.push_back(t.color);
        else stack.pop_back();
    }
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    // The base colour has no effect here because only the text of the runs is kept.
    for (const auto& r : ParseRichText(text, Color::White())) out += r.text;
    return out;
}

}  // namespace Engine::UI
