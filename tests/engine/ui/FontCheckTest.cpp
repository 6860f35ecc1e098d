// Damaged fonts are refused before the rasteriser reads them; the next font of the list is used.
#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/ui/Font.h"
#include "tarn/engine/ui/FontCheck.h"

using namespace Engine;

namespace {

// These fonts come from system packages and may be absent, so the tests skip what does not exist.
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kIpa = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reads and edits a font in place, in the big-endian byte order of the format whatever the machine
// uses. It refers to the caller's vector, so edits and resizing show there, and the vector has to
// outlive it.
struct Sfnt {
    std::vector<std::uint8_t>& d;
    std::uint32_t U16(std::size_t o) const { return d[o] << 8 | d[o + 1]; }
    std::uint32_t U32(std::size_t o) const { return U16(o) << 16 | U16(o + 2); }
    // The casts keep the low eight bits, so higher bits of the value are dropped.
    void Put16(std::size_t o, std::uint32_t v) { d[o] = static_cast<std::uint8_t>(v >> 8), d[o + 1] = static_cast<std::uint8_t>(v); }
    void Put32(std::size_t o, std::uint32_t v) { Put16(o, v >> 16), Put16(o + 2, v & 0xffff); }
    // Finds a table's directory record. The directory has a 12-byte header with the table count at
    // offset 4, then 16-byte records: tag, checksum, offset at +8, length at +12. The second
    // record therefore starts at 28. A missing tag fails the test but returns 0, so the caller
    // goes on.
    std::size_t Record(const char* tag) const {
        for (std::size_t i = 0; i < U16(4); ++i)
            if (std::memcmp(&d[12 + 16 * i], tag, 4) == 0) return 12 + 16 * i;
        ADD_FAILURE() << "no table " << tag;
        return 0;
    }
    std::size_t Table(const char* tag) const { return U32(Record(tag) + 8); }
    // Offset of a glyph's data in the file (the font uses long or short locations).
    std::size_t Glyph(int g) const {
        bool longLoca = U16(Table("head") + 50) == 1;
        std::size_t loca = Table("loca");
        // Short locations are stored halved, hence the doubling. Glyph 3 has its entry at byte 12
        // of a long table and at byte 6 of a short one.
        std::size_t at = longLoca ? U32(loca + 4 * g) : U16(loca + 2 * g) * 2;
        return Table("glyf") + at;
    }
    // Looks the character up through the font's own character map, so call it before damaging that
    // map.
    int GlyphOf(std::uint32_t cp) const {
        stbtt_fontinfo info;
        stbtt_InitFont(&info, d.data(), 0);
        return stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    }
};

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream is closed when the statement ends, so the bytes are in the file on
    // return.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(FontCheckTest, TheInstalledFontsPass) {
    for (const char* path : {kDejaVu, kIpa}) {
        if (!std::filesystem::exists(path)) continue;
        auto bytes = ReadAll(path);
        auto r = CheckFontFile(bytes.data(), bytes.size(), 0);
        EXPECT_TRUE(r.ok) << path << ": " << r.error;
        // A large count shows that the glyph number was really read from the file.
        EXPECT_GT(r.numGlyphs, 1000);
    }
}

TEST(FontCheckTest, DamagedFontsAreRefusedNamingTheFile) {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const auto pristine = ReadAll(kDejaVu);
    // The damage function changes one aspect of a good font, and the expected text is the part of
    // the error that names that defect.
    struct Case {
        const char* name;
        std::function<void(Sfnt&)> damage;
        const char* expected;
    };
    std::vector<Case> cases{
        {"every cmap subtable offset far outside",
         [](Sfnt& f) {
             // The character map starts with a 4-byte header, its subtable count at +2, followed
             // by 8-byte records with the offset at +4. Damaging each record leaves no usable
             // subtable to fall back on.
             std::size_t cmap = f.Table("cmap");
             for (std::size_t i = 0; i < f.U16(cmap + 2); ++i) f.Put32(cmap + 4 + 8 * i + 4, 0x40000000);
         },
         "cmap subtable"},
        {"a table longer than the file", [](Sfnt& f) { f.Put32(f.Record("hmtx") + 12, 0x7fffffff); }, "table 'hmtx'"},
        {"the table directory counts too many tables", [](Sfnt& f) { f.Put16(4, 0xffff); }, "table directory"},
        {"a glyph location beyond the glyf table",
         [](Sfnt& f) {
             bool longLoca = f.U16(f.Table("head") + 50) == 1;
             // The entry after a glyph's own marks where its data ends, so this one closes 'A' and
             // opens the following glyph.
             std::size_t loca = f.Table("loca"), g = static_cast<std::size_t>(f.GlyphOf('A')) + 1;
             if (longLoca) f.Put32(loca + 4 * g, 0x7ffffff0);
             else f.Put16(loca + 2 * g, 0xfff0);
         },
         "glyf table"},
        {"the segment search of the character map reaching past its segments",
         [](Sfnt& f) {
             std::size_t cmap = f.Table("cmap");
             for (std::size_t i = 0; i < f.U16(cmap + 2); ++i) {
                 std::size_t sub = cmap + f.U32(cmap + 4 + 8 * i + 4);
                 // The search fields belong to format 4, so other subtables stay as they are.
                 // Subtable offsets count from the start of the character map.
                 if (f.U16(sub) == 4) f.Put16(sub + 12, 0xfffe);  // rangeShift
             }
         },
         "rangeShift"},
        {"no horizontal metrics", [](Sfnt& f) { f.Put16(f.Table("hhea") + 34, 0); }, "horizontal metrics"},
        {"zero units per em", [](Sfnt& f) { f.Put16(f.Table("head") + 18, 0); }, "units per em"},
        {"the file cut in half", [](Sfnt& f) { f.d.resize(f.d.size() / 2); }, "outside the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so damage does not add up. The helper below refers to this
        // copy, and that is how the edits reach the loader.
        auto bytes = pristine;
        Sfnt f{bytes};
        c.damage(f);
        std::string error;
        auto font = Font::FromMemory(bytes, "bad.ttf", error);
        ASSERT_EQ(font, nullptr);
        EXPECT_NE(error.find("bad.ttf"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// Outlines are checked when a glyph is first needed (a mapped font is not read whole at start):
// a damaged glyph is reported once, naming the file, and the next font of the chain draws it.
TEST(FontCheckTest, ADamagedGlyphIsReportedAndTakenFromTheNextFont) {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const auto pristine = ReadAll(kDejaVu);
    struct Case {
        const char* name;
        std::uint32_t character;
        std::function<void(Sfnt&)> damage;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"a point outside its glyph's box", 'A',
         [](Sfnt& f) {
             // A glyph starts with a 10-byte header: contour count, then xMin at +2, yMin at +4,
             // xMax at +6 and yMax at +8. Making the box zero wide leaves points of the letter
             // outside it.
             std::size_t g = f.Glyph(f.GlyphOf('A'));
             f.Put16(g + 6, f.U16(g + 2));  // xMax = xMin
         },
         "outside its bounding box"},
        {"a composite glyph made of itself", 0xe9,  // e acute: e and the accent
         [](Sfnt& f) {
             int g = f.GlyphOf(0xe9);
             std::size_t at = f.Glyph(g);
             // A negative contour count marks a composite glyph. Its first component follows the
             // header, with flags at +10 and the glyph number at +12, which is overwritten below
             // with the glyph's own number.
             ASSERT_LT(static_cast<std::int16_t>(f.U16(at)), 0) << "expected a composite glyph";
             f.Put16(at + 12, static_cast<std::uint32_t>(g));
         },
         "refers to itself"},
        {"contour flags running past the glyph", 'B',
         [](Sfnt& f) {
             // The end point of each contour follows the header as a 16-bit number, so the last
             // one is at 10 + 2 * (count - 1), which is 14 for three contours.
             std::size_t g = f.Glyph(f.GlyphOf('B'));
             f.Put16(g + 10 + 2 * (f.U16(g) - 1), 0x7fff);  // the last contour ends at point 32767
         },
         "lie outside the glyph"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = pristine;
        Sfnt f{bytes};
        c.damage(f);
        // The full check finds the damaged outline, while FromMemory still accepts the same bytes;
        // the glyph is judged when it is requested.
        EXPECT_NE(CheckFontFile(bytes.data(), bytes.size(), 0).error.find(c.expected), std::string::npos);
        std::string error;
        auto font = Font::FromMemory(bytes, "bad.ttf", error);
        ASSERT_NE(font, nullptr) << error;
        std::vector<std::string> errors;
        // The sink writes to a local vector by reference, so it is removed before the loop pass
        // ends.
        int sink = Log::AddSink([&](LogLevel level, std::string_view m) {
            if (level == LogLevel::Error) errors.emplace_back(m);
        });
        // This request logs the damage. The next one asks for another size and must not log it
        // again.
        EXPECT_TRUE(font->GetGlyph(c.character, 24).missing) << "no font of the chain may draw it";
        (void)font->GetGlyph(c.character, 30);
        // A separate font object from the same bytes, with no memory of the earlier report, so it
        // logs once more.
        auto withFallback = Font::FromMemory(bytes, "bad.ttf", error);
        withFallback->AddFallback(Font::FromMemory(pristine, "good.ttf", error));
        const Glyph& g = withFallback->GetGlyph(c.character, 24);
        Log::RemoveSink(sink);
        EXPECT_TRUE(g.drawable && !g.missing) << "the next font draws it";
        // One line from the font on its own, despite two sizes, and one from the font with a
        // fallback.
        ASSERT_EQ(errors.size(), 2u) << "one line per font and glyph";
        EXPECT_NE(errors[0].find("bad.ttf"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    }
}

TEST(FontCheckTest, TheNextFontOfTheListStandsInForADamagedOne) {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    auto bytes = ReadAll(kDejaVu);
    Sfnt f{bytes};
    std::size_t cmap = f.Table("cmap");
    for (std::size_t i = 0; i < f.U16(cmap + 2); ++i) f.Put32(cmap + 4 + 8 * i + 4, 0x40000000);
    // The font library is given file paths, so the damaged bytes have to be on disk.
    auto bad = (std::filesystem::temp_directory_path() / "tarn-font-check-bad.ttf").string();
    Write(bad, bytes);

    std::vector<std::string> errors;
    int sink = Log::AddSink([&](LogLevel level, std::string_view m) {
        if (level == LogLevel::Error) errors.emplace_back(m);
    });
    // The damaged font comes first, so the default font can only be the second if the first was
    // refused.
    FontLibrary::SetFontFiles({bad, kDejaVu});
    auto font = FontLibrary::DefaultFont();
    Log::RemoveSink(sink);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->path(), kDejaVu);
    EXPECT_TRUE(font->GetGlyph('A', 24).drawable);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find(bad), std::string::npos) << errors.front();
    // Clears the list before the file is deleted, so later tests do not inherit a path that is
    // gone.
    FontLibrary::SetFontFiles({});
    std::filesystem::remove(bad);
}
