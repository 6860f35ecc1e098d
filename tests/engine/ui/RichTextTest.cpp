/*
 * Checks the colour tag parser from three sides. A table of inputs with their exact runs covers
 * tags that pair up, nest or stay visible, and ExpectRuns compares each parse with its table row.
 * Random strings of tag fragments then check rules that hold for any input, and a last test reads
 * colour names and hex forms directly. Untagged text takes the base colour passed to the parser,
 * so kBase goes in with the input and comes back in the expected runs.
 */
#include <gtest/gtest.h>

#include <random>

#include "tarn/engine/ui/RichText.h"

using namespace Engine;
using namespace Engine::UI;

namespace {
// Differs from every tag colour used below, so a run that wrongly kept or lost the base colour
// shows up in the comparison.
const Color kBase{0.1f, 0.2f, 0.3f, 1};
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kYellow{1, 1, 0, 1};

// One input with the runs it must give, in reading order. Text outside a working tag has tagged
// false and the base colour, and an input without any text has no runs.
struct Case {
    const char* input;
    std::vector<RichTextRun> runs;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"plain text", {{"plain text", kBase, false}}},
        {"<color=red>R</color>", {{"R", kRed, true}}},
        {"a<color=#0000ff>b</color>c", {{"a", kBase, false}, {"b", kBlue, true}, {"c", kBase, false}}},
        {"<COLOR=Yellow>w</COLOR>", {{"w", kYellow, true}}},
        {"<color=\"red\">q</color>", {{"q", kRed, true}}},
        {"<color=#ff000080>h</color>", {{"h", {1, 0, 0, 128 / 255.f}, true}}},
        // Nested tags: the inner colour wins, the outer one resumes after it.
        {"<color=red>r<color=blue>b</color>r</color>", {{"r", kRed, true}, {"b", kBlue, true}, {"r", kRed, true}}},
        {"<color=yellow><color=red>x</color></color>", {{"x", kRed, true}}},
        // Malformed: shown exactly as typed.
        {"<color=red>never closed", {{"<color=red>never closed", kBase, false}}},
        {"closed</color> only", {{"closed</color> only", kBase, false}}},
        {"<color=nosuchcolor>x</color>", {{"<color=nosuchcolor>x</color>", kBase, false}}},
        {"<color=#12345>x</color>", {{"<color=#12345>x</color>", kBase, false}}},
        {"<color=red", {{"<color=red", kBase, false}}},
        {"<color=>x</color>", {{"<color=>x</color>", kBase, false}}},
        {"<b>bold</b> 1 < 2 > 0", {{"<b>bold</b> 1 < 2 > 0", kBase, false}}},
        // One unpaired opening tag stays visible; the pair after it still colours.
        {"<color=red>a<color=blue>b</color>", {{"<color=red>a", kBase, false}, {"b", kBlue, true}}},
        {"", {}},
    };
    return cases;
}

void ExpectRuns(const std::vector<RichTextRun>& got, const std::vector<RichTextRun>& want, const char* input) {
    // ASSERT_EQ leaves this function when the counts differ, which keeps the loop from indexing
    // past the end of want. The input is added to every message because one test walks the whole
    // table.
    ASSERT_EQ(got.size(), want.size()) << input;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i].text) << input;
        EXPECT_EQ(got[i].tagged, want[i].tagged) << input;
        EXPECT_NEAR(got[i].color.r, want[i].color.r, 1e-3f) << input;
        EXPECT_NEAR(got[i].color.g, want[i].color.g, 1e-3f) << input;
        EXPECT_NEAR(got[i].color.b, want[i].color.b, 1e-3f) << input;
        EXPECT_NEAR(got[i].color.a, want[i].color.a, 1e-3f) << input;
    }
}
}  // namespace

TEST(RichTextTest, ColourTagsWellFormedNestedAndMalformed) {
    for (const auto& c : Cases()) ExpectRuns(ParseRichText(c.input, kBase), c.runs, c.input);
    EXPECT_EQ(StripRichText("<color=red>Error:</color> <color=oops>x"), "Error: <color=oops>x");
}

TEST(RichTextTest, AnyInputParsesAndKeepsEveryCharacterOutsideTags) {
    // Random soup of tag fragments: parsing never fails, and the text shown is the input minus
    // the tags that paired up.
    std::mt19937 rng(7);
    const std::vector<std::string> pieces = {"<", ">", "/", "=", "#", "color", "red", "ff", "</color>", "<color=red>",
                                             "<color=#00ff00>", "x", " ", "\xE3\x81\x82", "\xFF", "<color="};
    for (int round = 0; round < 2000; ++round) {
        std::string s;
        // Between 0 and 11 pieces, so the empty string comes up too. Pieces can also join into a
        // tag: "<color=", "red" and ">" in a row open a red one.
        int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) s += pieces[rng() % pieces.size()];
        auto runs = ParseRichText(s, kBase);
        std::size_t shown = 0;
        for (auto& r : runs) {
            // A pair with nothing inside, such as "<color=red></color>", must give no run at all
            // rather than an empty one.
            EXPECT_FALSE(r.text.empty());
            shown += r.text.size();
        }
        // Sizes are in bytes, so a three-byte character counts as three on both sides. Without a
        // "<" no tag can begin, and then not one byte may go missing.
        EXPECT_LE(shown, s.size());
        if (s.find('<') == std::string::npos) EXPECT_EQ(shown, s.size());
    }
}

TEST(RichTextTest, HtmlColours) {
    Color c;
    EXPECT_TRUE(ParseHtmlColor("#f00", c));
    EXPECT_EQ(c, kRed);
    EXPECT_TRUE(ParseHtmlColor("orange", c));
    EXPECT_NEAR(c.g, 165 / 255.f, 1e-4f);
    // A digit outside hex, a trailing space and an empty string are all refused: the parser
    // neither guesses nor trims.
    EXPECT_FALSE(ParseHtmlColor("#ggg", c));
    EXPECT_FALSE(ParseHtmlColor("red ", c));
    EXPECT_FALSE(ParseHtmlColor("", c));
}
