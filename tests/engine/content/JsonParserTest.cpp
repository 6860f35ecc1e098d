/*
 * Holds the quick JSON reader, TryParseJson, to nlohmann's parser as the reference. Reference
 * gives the expected document and Same compares two documents node by node, reporting the path of
 * the first difference. The tests cover texts the quick reader has to take, texts it has to
 * decline so that ParseJson answers as nlohmann does, random numbers, and the project's own
 * content files. A declined text is no failure in itself; a text taken and read differently is.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "tarn/engine/content/JsonParser.h"
#include "tarn/engine/content/JsonRecord.h"

namespace {

using nlohmann::json;

// Equal kinds all the way down (nlohmann's == takes 1, 1u and 1.0 as equal), doubles to the bit.
::testing::AssertionResult Same(const json& a, const json& b, const std::string& at = "") {
    // The kind is compared first, so the switch below can rely on both sides having the type of a.
    // The path grows with the recursion: a difference in the first item of m inside a is reported
    // at ".a.m[0]".
    if (a.type() != b.type()) return ::testing::AssertionFailure() << at << ": " << a.type_name() << " against " << b.type_name();
    switch (a.type()) {
        case json::value_t::object: {
            if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": " << a.size() << " keys against " << b.size();
            // nlohmann::json keeps object keys sorted, so two iterators in step meet the same keys
            // whatever the order in the text. The size check above keeps jt from running past its
            // end.
            for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt) {
                if (it.key() != jt.key()) return ::testing::AssertionFailure() << at << ": key " << it.key() << " against " << jt.key();
                if (auto r = Same(*it, *jt, at + "." + it.key()); !r) return r;
            }
            return ::testing::AssertionSuccess();
        }
        case json::value_t::array: {
            if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": " << a.size() << " items against " << b.size();
            for (std::size_t i = 0; i < a.size(); ++i)
                if (auto r = Same(a[i], b[i], at + "[" + std::to_string(i) + "]"); !r) return r;
            return ::testing::AssertionSuccess();
        }
        case json::value_t::number_float: {
            const double x = a.get<double>(), y = b.get<double>();
            // Comparing bytes tells -0.0 from 0.0, which == would call equal.
            if (std::memcmp(&x, &y, sizeof x) != 0) return ::testing::AssertionFailure() << at << ": " << x << " against " << y;
            return ::testing::AssertionSuccess();
        }
        default:
            if (a != b) return ::testing::AssertionFailure() << at << ": " << a.dump() << " against " << b.dump();
            return ::testing::AssertionSuccess();
    }
}

// Throws a json::exception on text nlohmann refuses, so callers with doubtful text have to catch
// it.
json Reference(const std::string& text) { return json::parse(text, nullptr, true, /*ignore_comments=*/true); }

}  // namespace

TEST(JsonParserTest, ReadsWhatNlohmannReadsKindForKind) {
    // The second row sits on the edges of the 64-bit kinds: 18446744073709551615 is still an
    // unsigned integer and one more becomes a double; -9223372036854775808 is still a signed
    // integer and one less becomes a double.
    const char* texts[] = {
        R"({"a": 1, "b": -1, "c": 0, "d": -0, "e": 1.5, "f": -2.25e-3, "g": 1E5, "h": 0.1, "i": 1.7976931348623157e308})",
        R"([18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809, 123456789012345678901234567890])",
        R"({"z": 1, "a": {"m": [], "b": {}}, "z": [true, false, null]})",  // the later of two equal keys counts
        R"("\" \\ \/ \b \f \n \r \t \u0041 \u00e9 \u65e5 \ud83d\ude00 \u0000")",
        "\"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80\"",
        " \t\r\n// a comment\n{ /* inside */ \"a\" /* and */ : // more\n [1, /**/ 2] } // last\n",
        "0", "-12", "true", "null", "\"\"", "[[[[[]]]]]",
    };
    for (const char* text : texts) {
        json fast;
        ASSERT_TRUE(Engine::detail::TryParseJson(text, fast)) << text;
        EXPECT_TRUE(Same(fast, Reference(text))) << text;
    }
}

TEST(JsonParserTest, LeavesMalformedAndRareTextToNlohmannsParserAndItsMessage) {
    // Held as std::string, not const char*, for the row with the NUL: its explicit length of 7
    // keeps all the bytes, where a C string would end after "[1]".
    const std::string texts[] = {
        "", "   ", "{", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a: 1}", "[1 2]", "01", "1.", ".5", "-", "+1", "1e", "tru",
        "nul", "\"open", "\"tab\there\"", "\"\\x\"", "\"\\u12\"", "\"\\udc00\"", "\"\\ud800\"", "\"\\ud800\\u0041\"",
        "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe6\x97\"", "/* open", "/ 1", "1 2", "{} x", "1e400",
        "\xef\xbb\xbf{}",  // a byte-order mark: nlohmann's parser skips it
        "1e-400",          // below a double's range
        "2.074000303223815e-329", "1366e307", "-61783674925281e295",  // near a double's range, either way
        std::string("[1]\0[2]", 7),                                   // a NUL byte, where nlohmann's parser stops
    };
    for (const std::string& text : texts) {
        json fast;
        EXPECT_FALSE(Engine::detail::TryParseJson(text, fast)) << text;
        // ParseJson then answers exactly as nlohmann's parser does.
        json doc;
        std::string error;
        bool parsed = true;
        json reference;
        // Catches the base class because refusals come in more than one type: "[1,]" raises a
        // parse_error, while 1e400 raises an out_of_range.
        try {
            reference = Reference(text);
        } catch (const json::exception&) {
            parsed = false;
        }
        EXPECT_EQ(Engine::ParseJson(text, doc, error), parsed) << text << ": " << error;
        if (parsed) EXPECT_TRUE(Same(doc, reference)) << text;
        else EXPECT_FALSE(error.empty()) << text;
    }
    // Nesting of 300 is valid JSON but deeper than the quick way goes, so ParseJson has to read it
    // by the other parser.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    json doc;
    EXPECT_FALSE(Engine::detail::TryParseJson(deep, doc));
    std::string error;
    EXPECT_TRUE(Engine::ParseJson(deep, doc, error)) << error;
}

// Numbers of every length and size, near the ends of a double's range most of all: whatever the quick
// way takes, it reads to the same kind and bits as nlohmann's parser.
TEST(JsonParserTest, NumbersReadAsNlohmannReadsThem) {
    // The fixed seed brings a failing text back on the next run.
    std::mt19937_64 random(27);
    for (int i = 0; i < 20000; ++i) {
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        std::string text = pick(2) ? "-" : "";
        // Runs of 1 to 25 digits go past the 20 that the largest 64-bit integer has. The first
        // digit is drawn from 1 to 9, since JSON allows no leading zero.
        const int digits = 1 + pick(25);
        text += static_cast<char>('1' + pick(9));
        for (int k = 1; k < digits; ++k) text += static_cast<char>('0' + pick(10));
        // Form 0 is a plain integer, 1 has a point, 2 adds an exponent from -20 to 19, and 3 one
        // of 295 to 334 in either direction.
        const int form = pick(4);
        // Leaves a digit on both sides of the point: "-123" becomes "-12.3" or "-1.23". A single
        // digit is left alone, as pick(0) would divide by zero.
        if (form >= 1 && digits > 1) text.insert(text.size() - static_cast<std::size_t>(pick(digits - 1)) - 1, ".");
        if (form >= 2) text += "e" + std::to_string(form == 2 ? pick(40) - 20 : (pick(2) ? 1 : -1) * (295 + pick(40)));
        json fast;
        if (!Engine::detail::TryParseJson(text, fast)) continue;
        json reference;
        // A number the quick way took but nlohmann refuses, such as one that overflows a double,
        // fails here.
        ASSERT_NO_THROW(reference = Reference(text)) << text;
        ASSERT_TRUE(Same(fast, reference)) << text;
    }
}

// The game's own files all take the quick way, to the same documents.
TEST(JsonParserTest, EveryContentFileReadsTheSame) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TARN_SOURCE_DIR "/content")) {
        if (entry.path().extension() != ".json") continue;
        // Binary mode hands over the bytes as they are on disk, line endings included.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        json fast;
        ASSERT_TRUE(Engine::detail::TryParseJson(text.str(), fast)) << entry.path();
        EXPECT_TRUE(Same(fast, Reference(text.str()))) << entry.path();
        ++files;
    }
    // Without this, a folder holding no JSON files would let the test pass having compared
    // nothing.
    EXPECT_GT(files, 0);
}
