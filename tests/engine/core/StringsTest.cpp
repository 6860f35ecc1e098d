/*
 * Checks the text helpers against literal expected results, with no runtime needed. The cases that
 * matter most are the edges: bytes outside ASCII, texts of unequal length, blank text and empty
 * parts.
 */
#include <gtest/gtest.h>

#include "tarn/engine/core/Strings.h"

namespace {

using namespace Engine::Strings;
using Parts = std::vector<std::string>;

TEST(Strings, CaseFoldingIsAsciiOnly) {
    EXPECT_EQ(ToLowerAscii("Content-Type: ÄB"), "content-type: Äb") << "bytes of UTF-8 are left as they are";
    EXPECT_EQ(ToUpperAscii("vm-1"), "VM-1");
    EXPECT_TRUE(EqualsIgnoreCase("QVFHASH", "qvfHash"));
    EXPECT_FALSE(EqualsIgnoreCase("QVFHASH", "QVFHAS"));
    EXPECT_FALSE(EqualsIgnoreCase("[", "{")) << "only letters fold ('[' is 'A' - 'a' away from '{')";
    EXPECT_TRUE(StartsWithIgnoreCase("HTTPS://example.invalid", "https://"));
    // A text shorter than the prefix cannot start with it, even if every character it has matches.
    EXPECT_FALSE(StartsWithIgnoreCase("http", "https://"));
}

TEST(Strings, TrimAndSplit) {
    EXPECT_EQ(Trim(" \t 42\r\n"), "42");
    EXPECT_EQ(Trim(" \f\v "), "");
    EXPECT_EQ(Trim("a b"), "a b");
    const struct {
        const char* text;
        EmptyParts empty;
        Parts parts;
    } cases[] = {
        {"a/b/c", EmptyParts::Keep, {"a", "b", "c"}},
        {"/a//b/", EmptyParts::Keep, {"", "a", "", "b", ""}},
        {"/a//b/", EmptyParts::Skip, {"a", "b"}},
        {"", EmptyParts::Keep, {""}},
        {"", EmptyParts::Skip, {}},
        {"abc", EmptyParts::Keep, {"abc"}},
    };
    // With Keep, n separators give n + 1 parts: the four slashes of "/a//b/" give five, and an
    // empty text gives one.
    for (const auto& c : cases) EXPECT_EQ(Split(c.text, '/', c.empty), c.parts) << c.text;
}

}  // namespace
