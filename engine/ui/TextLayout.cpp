/*
 * Converts between UTF-8 and code points, and lays text out as lines, glyph quads and caret
 * positions. LayoutText splits the text into coloured characters, measures them, breaks them into
 * lines and then places each line in the rectangle. The work is done in whole-font-size pixels and
 * multiplied by inv on output, so results are in the units of the rectangle. Vertical positions
 * grow upwards, so later lines have smaller baselines.
 */
#include "tarn/engine/ui/TextLayout.h"

#include <cmath>

#include "tarn/engine/ui/Font.h"
#include "tarn/engine/ui/RichText.h"

namespace Engine::UI {

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length, and 0 marks a byte that cannot start a character. The
        // bytes C3 A9 give length 2 and 3 << 6 | 0x29, which is U+00E9.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c >> 6) != 2) ok = false;
            else cp = (cp << 6) | (c & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                   cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            // Only one byte is skipped, so a valid character right after a damaged one is still
            // found.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        // Replacing values that UTF-8 cannot carry keeps the output well formed.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) out.push_back(static_cast<char>(c));
        else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else if (c < 0x10000) {
            // U+20AC takes this branch: 2, 2 and 0x2C are the three bit groups, giving E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        }
    }
    return out;
}

namespace {

// Lines may break on either side of these characters without a space.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

struct Char {
    char32_t cp;
    Color color;
    float advance;  // pixels
};

struct Line {
    std::size_t begin, end;  // characters [begin, end), the break character excluded
    float width;             // pixels, trailing blanks excluded
};

}  // namespace

TextLayout LayoutText(std::string_view text, const TextSettings& st) {
    TextLayout out;
    Font* font = st.font;
    float scale = st.pixelScale > 1e-4f ? st.pixelScale : 1.f;
    // Glyphs are made at whole pixel sizes: 14 at a scale of 1.5 is 21.
    int px = std::clamp(static_cast<int>(std::lround(st.fontSize * scale)), 1, 256);
    float inv = 1.f / scale;

    std::vector<Char> chars;
    auto addRun = [&](std::string_view piece, const Color& c) {
        for (char32_t cp : DecodeUtf8(piece)) chars.push_back({cp, c, 0.f});
    };
    if (st.richText) {
        for (auto& run : ParseRichText(text, st.color)) {
            Color c = run.color;
            // A tagged run brings its own colour, so the text's alpha is applied here to let it
            // fade with the rest.
            if (run.tagged) c.a *= st.color.a;
            addRun(run.text, c);
        }
    } else {
        addRun(text, st.color);
    }
    for (auto& c : chars) out.characters.push_back(c.cp);
    if (!font) {
        // There is one caret more than there are characters, for the place after the last. This
        // holds without a font too, so callers can index carets by character.
        out.carets.assign(chars.size() + 1, {{st.rect.x, st.rect.y}, 0});
        return out;
    }
    float spaceAdvance = font->Advance(U' ', px);
    for (auto& c : chars) {
        // Line breaks take no room, and a tab is four spaces wide wherever it stands, not a jump
        // to a stop.
        if (c.cp == U'\n' || c.cp == U'\r') c.advance = 0;
        else if (c.cp == U'\t') c.advance = spaceAdvance * 4;
        else c.advance = font->Advance(c.cp, px);
    }

    // Lines.
    bool wrap = st.horizontalOverflow == HorizontalWrapMode::Wrap;
    float maxWidth = st.rect.width * scale;
    std::vector<Line> lines;
    std::size_t lineStart = 0;
    float width = 0;
    std::size_t breakAt = std::string::npos;  // a line may end before this character
    auto trimmedWidth = [&](std::size_t b, std::size_t e) {
        float w = 0;
        std::size_t last = e;
        while (last > b && IsSpace(chars[last - 1].cp)) --last;
        for (std::size_t i = b; i < last; ++i) w += chars[i].advance;
        return w;
    };
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t cp = chars[i].cp;
        if (cp == U'\n') {
            lines.push_back({lineStart, i, trimmedWidth(lineStart, i)});
            lineStart = i + 1;
            width = 0;
            breakAt = std::string::npos;
            continue;
        }
        // A break goes before a visible character, so blanks stay at the end of the line above,
        // where trimmedWidth leaves them out.
        if (i > lineStart && (IsCjk(cp) || IsCjk(chars[i - 1].cp) || IsSpace(chars[i - 1].cp)) && !IsSpace(cp))
            breakAt = i;
        width += chars[i].advance;
        // A blank never forces a wrap, and the test on lineStart leaves at least one character on
        // each wrapped line, however narrow the rectangle. The small tolerance absorbs float
        // error.
        if (wrap && i > lineStart && !IsSpace(cp) && width > maxWidth + 0.01f) {
            // A word too long for the line is cut at the current character. With advances of 10
            // and a maximum of 45, "ab cd" overflows at d with 50; the cut falls before c, the
            // first line measures 20 and the new one starts with c and d, also 20.
            std::size_t cut = breakAt != std::string::npos && breakAt > lineStart ? breakAt : i;
            lines.push_back({lineStart, cut, trimmedWidth(lineStart, cut)});
            lineStart = cut;
            width = 0;
            for (std::size_t k = cut; k <= i; ++k) width += chars[k].advance;
            breakAt = std::string::npos;
        }
    }
    // Added unconditionally, so empty text has one line and a final line break leaves an empty one
    // for the caret.
    lines.push_back({lineStart, chars.size(), trimmedWidth(lineStart, chars.size())});

    float lineHeightPx = font->LineHeight(static_cast<float>(px)) * st.lineSpacing;
    float ascentPx = font->Ascent(static_cast<float>(px));
    float descentPx = font->Descent(static_cast<float>(px));
    out.lineHeight = lineHeightPx * inv;
    out.ascent = ascentPx * inv;

    // Lines that do not fit below the rectangle are dropped when truncating (at least one stays).
    std::size_t shown = lines.size();
    if (st.verticalOverflow == VerticalWrapMode::Truncate && st.rect.height > 0) {
        // Half a pixel of slack keeps a line that misses by rounding: a height of 50 with lines of
        // 16 fits 3. The lower bound of 1 prevents a division by zero.
        std::size_t fit = static_cast<std::size_t>(std::floor((st.rect.height * scale + 0.5f) / std::max(lineHeightPx, 1.f)));
        shown = std::clamp<std::size_t>(fit, 1, lines.size());
    }
    // The count, height and width cover dropped lines as well, so they tell how much room the
    // whole text needs.
    out.lineCount = static_cast<int>(lines.size());
    float totalPx = lines.size() * lineHeightPx;
    out.height = totalPx * inv;
    for (auto& l : lines) out.width = std::max(out.width, l.width * inv);

    float shownPx = shown * lineHeightPx;
    float rectTop = st.rect.yMax() * scale;
    float rectHeight = st.rect.height * scale;
    // Only the shown lines are aligned: 40 pixels of them in a rectangle of 100, set to the
    // middle, start 30 below its top.
    float top = rectTop - (rectHeight - shownPx) * AnchorRow(st.alignment);
    // Line height beyond the font's own extent is split equally above and below the glyphs.
    float halfLeading = (lineHeightPx - (ascentPx - descentPx)) * 0.5f;

    out.carets.assign(chars.size() + 1, {{st.rect.x, st.rect.yMax() - out.ascent}, 0});
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        // Whole-pixel baselines keep glyph bitmaps aligned with the screen's pixels.
        float baseline = std::round(top - li * lineHeightPx - halfLeading - ascentPx);
        // Uses the trimmed width, so trailing blanks do not shift centred or right-aligned text.
        float pen = st.rect.x * scale + (st.rect.width * scale - l.width) * AnchorColumn(st.alignment);
        pen = std::round(pen);
        for (std::size_t i = l.begin; i < l.end; ++i) {
            const Char& c = chars[i];
            out.carets[i] = {{pen * inv, baseline * inv}, static_cast<int>(li)};
            // Carets are set for dropped lines too; only their quads are left out.
            if (li < shown && c.cp != U'\t' && c.cp != U'\r') {
                const Glyph& g = font->GetGlyph(c.cp, px);
                if (g.drawable) {
                    // The pen keeps its fraction and only the glyph's position is rounded, so
                    // rounding errors do not add up along the line.
                    float x0 = std::round(pen) + g.x0;
                    float y0 = baseline + g.y0;
                    out.quads.push_back({g.page, g.uv, x0 * inv, y0 * inv, (x0 + (g.x1 - g.x0)) * inv,
                                         (y0 + (g.y1 - g.y0)) * inv, c.color});
                }
            }
            pen += c.advance;
        }
        // The stop after the line's last character (and on a line break character).
        std::size_t nextBegin = li + 1 < lines.size() ? lines[li + 1].begin : chars.size() + 1;
        // After a line break this fills the caret of the break itself. After a wrap, the end
        // equals the next line's start, so nothing is written and that caret belongs to the next
        // line. The last line fills the extra caret at the end.
        for (std::size_t i = l.end; i < nextBegin && i <= chars.size(); ++i)
            out.carets[i] = {{pen * inv, baseline * inv}, static_cast<int>(li)};
    }
    return out;
}

}  // namespace Engine::UI
