/*
 * Tests text from font files down to vertices: which file a character comes from, how lines break
 * and align, where glyph quads land on screen, and how UTF-8 is decoded. The layout tests call
 * LayoutText directly with settings made by a helper, while the vertex test goes through a canvas,
 * a Text component and the UI system. FontLibrary's file list and the environment are shared by
 * the whole process, so the test that changes them has to put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Texture2D.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/Font.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/engine/ui/TextLayout.h"
#include "tarn/engine/ui/UiSystem.h"

using namespace Engine;
using namespace Engine::UI;

namespace {
// Passes on what the library gives, null included, so each caller asserts the result before using
// it.
std::shared_ptr<Font> DefaultFontOrSkip() {
    auto f = FontLibrary::DefaultFont();
    return f;
}

// Everything not named here keeps the default of TextSettings. The settings hold a bare pointer,
// so the caller's shared pointer must outlive the layout call.
TextSettings Settings(Font* font, Rect rect, TextAnchor align = TextAnchor::UpperLeft, int size = 20) {
    TextSettings s;
    s.font = font;
    s.fontSize = size;
    s.rect = rect;
    s.alignment = align;
    return s;
}

// Lines of a layout as the characters on each.
std::vector<std::u32string> Lines(const TextLayout& l) {
    std::vector<std::u32string> lines(static_cast<std::size_t>(l.lineCount));
    for (std::size_t i = 0; i < l.characters.size(); ++i) {
        char32_t c = l.characters[i];
        if (c == U'\n') continue;
        lines[static_cast<std::size_t>(l.carets[i].line)].push_back(c);
    }
    return lines;
}
}  // namespace

TEST(FontTest, LatinFromTheMainFontJapaneseFromTheFallback) {
    auto font = DefaultFontOrSkip();
    ASSERT_TRUE(font) << "the font packages of scripts/setup are missing";
    EXPECT_NE(font->path().find("DejaVuSans.ttf"), std::string::npos);
    ASSERT_FALSE(font->fallbacks().empty());
    EXPECT_TRUE(font->HasCharacter(U'A'));
    EXPECT_TRUE(font->HasCharacter(U'\u30C7'));  // デ
    EXPECT_TRUE(font->HasCharacter(U'\u9664'));  // 除
    bool inFallback = false;
    for (auto& f : font->fallbacks()) inFallback |= f->path().find("ipag.ttf") != std::string::npos;
    EXPECT_TRUE(inFallback);

    // Glyphs are made once per size, on first use, and land in the atlas with full coverage in
    // their strokes (an "l" stem at whole pixels).
    std::size_t before = font->glyphCount();
    const Glyph& l = font->GetGlyph(U'l', 40);
    const Glyph& again = font->GetGlyph(U'l', 40);
    EXPECT_EQ(&l, &again);
    EXPECT_EQ(font->glyphCount(), before + 1);
    ASSERT_TRUE(l.drawable);
    font->ApplyPages();
    const Texture2D* page = font->page(l.page);
    // Texture coordinates times the page size give the glyph's first texel. Rounding matters
    // because a product a hair below a whole number would otherwise be cut to the texel before.
    int x0 = static_cast<int>(std::lround(l.uv.x * Font::kPageSize)), y0 = static_cast<int>(std::lround(l.uv.y * Font::kPageSize));
    int w = static_cast<int>(l.x1 - l.x0), h = static_cast<int>(l.y1 - l.y0);
    EXPECT_GT(h, 25);
    int solid = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) solid += page->GetPixel(x, y).a > 0.99f;
    // For a glyph 30 rows high this asks for 60 fully covered texels, two for each row.
    EXPECT_GE(solid, h * 2) << "a stem at least two pixels wide, fully covered";
    const Glyph& ja = font->GetGlyph(U'\u9664', 40);
    EXPECT_TRUE(ja.drawable);
    EXPECT_FALSE(ja.missing);
    // A private-use code point near the end of Unicode, which the fonts are not expected to have.
    // A space differs from it: it counts as drawn nowhere because it has no ink.
    EXPECT_TRUE(font->GetGlyph(0x10FFFD, 40).missing);
    EXPECT_FALSE(font->GetGlyph(U' ', 40).drawable);
}

TEST(FontTest, ConfiguredListAndEnvironmentOverrideTheDefaults) {
    const char* ipa = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
    // The first path does not exist and is passed over, so the second becomes the front of the
    // resolved list and the default font.
    FontLibrary::SetFontFiles({"/no/such/dir/missing.ttf", ipa});
    auto files = FontLibrary::ResolvedFontFiles();
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files.front(), ipa);
    EXPECT_NE(FontLibrary::DefaultFont()->path().find("ipag.ttf"), std::string::npos);

    // A file listed by a path that does not exist is also found by its name.
    FontLibrary::SetFontFiles({"/opt/fonts/DejaVuSans.ttf"});
    EXPECT_NE(FontLibrary::ResolvedFontFiles().front().find("/usr/share/fonts/"), std::string::npos);

    // The variable is tried with an empty configured list. Afterwards both are cleared, and the
    // check for DejaVuSans confirms that later tests in this process get the usual default again.
    setenv("TARN_UI_FONTS", ipa, 1);
    FontLibrary::SetFontFiles({});
    EXPECT_EQ(FontLibrary::ResolvedFontFiles().front(), ipa);
    unsetenv("TARN_UI_FONTS");
    FontLibrary::SetFontFiles({});
    EXPECT_NE(FontLibrary::DefaultFont()->path().find("DejaVuSans.ttf"), std::string::npos);

    std::string error;
    // A readable text file that is not a font must give null and a message.
    EXPECT_FALSE(Font::LoadFile("/etc/hostname", error));
    EXPECT_FALSE(error.empty());
}

TEST(TextLayoutTest, WrapsAtSpacesAndBetweenJapaneseCharacters) {
    auto font = DefaultFontOrSkip();
    ASSERT_TRUE(font);
    // The rectangle is far wider than the word, so this is its natural width, and the narrower
    // rectangles below are sized from it.
    float wordWidth = LayoutText("alpha", Settings(font.get(), {0, 0, 1000, 100})).width;
    // Room for about one and a half words: every word on its own line.
    auto l = LayoutText("alpha alpha alpha", Settings(font.get(), {0, 0, wordWidth * 1.5f, 500}));
    EXPECT_EQ(l.lineCount, 3);
    auto lines = Lines(l);
    // The space at which a line breaks stays at the end of that line and does not start the next
    // one.
    EXPECT_EQ(lines[1], U"alpha ");
    // Japanese breaks anywhere between characters; a long Latin word breaks where it must.
    auto ja = LayoutText("\u30c7\u30d0\u30c3\u30b0\u30e1\u30cb\u30e5\u30fc", Settings(font.get(), {0, 0, 45, 500}));
    EXPECT_EQ(ja.lineCount, 4);
    auto longWord = LayoutText("abcdefghijklmnop", Settings(font.get(), {0, 0, wordWidth, 500}));
    EXPECT_GT(longWord.lineCount, 2);
    for (auto& line : Lines(longWord)) EXPECT_FALSE(line.empty());
    // Line breaks are kept; overflow keeps one line; truncation drops lines below the rectangle.
    EXPECT_EQ(LayoutText("a\nb\n\nc", Settings(font.get(), {0, 0, 1000, 500})).lineCount, 4);
    auto one = Settings(font.get(), {0, 0, 10, 500});
    one.horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(LayoutText("alpha alpha alpha", one).lineCount, 1);
    // The rectangle spans y 0 to two line heights, and y grows upwards. With a line height of 24 a
    // third line would lie between -24 and 0, so a quad reaching below -12 would give it away.
    auto tight = LayoutText("alpha alpha alpha", Settings(font.get(), {0, 0, wordWidth * 1.5f, l.lineHeight * 2}));
    float lowest = 1e9f;
    for (auto& q : tight.quads) lowest = std::min(lowest, q.y0);
    EXPECT_GT(lowest, -l.lineHeight * 0.5f) << "the third line is not drawn";
}

TEST(TextLayoutTest, AlignmentPlacesLinesAndCaretsFollowTheText) {
    auto font = DefaultFontOrSkip();
    ASSERT_TRUE(font);
    // Centred on the origin, with edges at x -100 and 100, so the expected positions can be read
    // straight from the numbers.
    Rect r{-100, -50, 200, 100};
    auto left = LayoutText("Hi", Settings(font.get(), r, TextAnchor::UpperLeft));
    auto centre = LayoutText("Hi", Settings(font.get(), r, TextAnchor::MiddleCenter));
    auto right = LayoutText("Hi", Settings(font.get(), r, TextAnchor::LowerRight));
    // One caret before each character and one after the last, so two characters have three and
    // carets[2] marks the end of the text.
    ASSERT_EQ(left.carets.size(), 3u);
    EXPECT_NEAR(left.carets[0].position.x, -100, 1.f);
    EXPECT_NEAR(right.carets[2].position.x, 100, 1.f);
    EXPECT_NEAR((centre.carets[0].position.x + centre.carets[2].position.x) * 0.5f, 0, 1.f);
    EXPECT_GT(left.carets[0].position.y, centre.carets[0].position.y);
    EXPECT_GT(centre.carets[0].position.y, right.carets[0].position.y);
    EXPECT_LT(left.carets[1].position.x, left.carets[2].position.x);
    // Tags colour the text but take no room and have no caret stops.
    auto tagged = LayoutText("<color=red>Hi</color>", Settings(font.get(), r));
    EXPECT_EQ(tagged.carets.size(), 3u);
    // The same width as the untagged text shows that the tags were gone before anything was
    // measured.
    EXPECT_NEAR(tagged.width, left.width, 1e-3f);
    ASSERT_FALSE(tagged.quads.empty());
    EXPECT_EQ(tagged.quads[0].color, Color(1, 0, 0, 1));
}

TEST(TextTest, GlyphsAreMadeAtTheScreenSizeAndLandOnWholePixels) {
    Runtime rt;
    rt.StartFirstScene("Test");
    Screen::SetPlatformSize(1000, 700);
    auto* canvasRt = RectTransform::Create("Canvas");
    auto* canvas = canvasRt->gameObject()->AddComponent<Canvas>();
    // The scale turns the label's offset of 0.3 and 0.1 units into 0.75 and 0.25 pixels. The
    // whole-number positions checked below therefore have to come from snapping.
    canvas->SetScaleFactor(2.5f);
    auto* labelRt = RectTransform::Create("Label", canvasRt);
    labelRt->SetSizeDelta({300, 40});
    labelRt->SetAnchoredPosition({0.3f, 0.1f});  // off the pixel grid on purpose
    auto* text = labelRt->gameObject()->AddComponent<Text>();
    text->SetFontSize(16);
    text->SetText("Grid 123");
    auto& ui = UiSystem::Get();
    ui.UpdateLayout();
    const UiDrawData& d = ui.BuildDrawData();
    ASSERT_FALSE(d.commands.empty());
    const float page = static_cast<float>(Font::kPageSize);
    // Each glyph is a quad of four vertices in a row. Vertices 0 and 2 are opposite corners, so
    // their difference gives the quad's width and height, on screen and in the atlas.
    for (std::size_t i = 0; i + 3 < d.vertices.size(); i += 4) {
        const UiVertex& a = d.vertices[i];
        const UiVertex& c = d.vertices[i + 2];
        EXPECT_FLOAT_EQ(a.pos.x, std::round(a.pos.x));
        EXPECT_FLOAT_EQ(a.pos.y, std::round(a.pos.y));
        // One texel per screen pixel: the glyph was rasterised for 16 x 2.5 = 40 pixels.
        EXPECT_NEAR(c.pos.x - a.pos.x, (c.uv.x - a.uv.x) * page, 1e-3f);
        EXPECT_NEAR(c.pos.y - a.pos.y, (c.uv.y - a.uv.y) * page, 1e-3f);
    }
    EXPECT_NEAR(text->preferredWidth(), text->layout().width, 1e-3f);
}

TEST(TextLayoutTest, Utf8RoundTripAndBrokenBytes) {
    // One character for each sequence length from one to four bytes, so every branch of the
    // encoding is covered in both directions.
    std::u32string s = DecodeUtf8("a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
    EXPECT_EQ(s, (std::u32string{U'a', 0xE9, 0x65E5, 0x1F600}));
    EXPECT_EQ(EncodeUtf8(s), "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
    // A stray continuation byte, a cut-off sequence and an overlong form each become U+FFFD.
    EXPECT_EQ(DecodeUtf8("\x80x\xE6\x97"), (std::u32string{0xFFFD, U'x', 0xFFFD, 0xFFFD}));
    // Decoded without a check, these two bytes would give a plain slash, which has to be written
    // as a single byte.
    EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD}));
}
