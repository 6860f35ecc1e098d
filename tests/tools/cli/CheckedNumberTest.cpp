/*
 * Checks how command-line numbers are read. One table sends the same texts through the
 * whole-number and the floating-point form of CheckedNumber, both limited to 0 to 100; the second
 * test registers options with AddNumber and drives them through Parse.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <sstream>

#include "tarn/tools/cli/CommandLine.h"

namespace {

TEST(CheckedNumberTest, TakesDecimalNumbersWithinTheirRangeOnly) {
    struct Case {
        const char* text;
        std::optional<long> whole;     // nullopt: refused
        std::optional<double> number;  // nullopt: refused
    };
    // The two columns differ where from_chars stops early: for a long, "2.5" ends at the point and
    // "1e1" at the "e", and unread text means refusal, while a double takes both whole.
    const Case cases[] = {
        {"0", 0, 0.0},
        {"42", 42, 42.0},
        {"2.5", std::nullopt, 2.5},
        {"010", 10, 10.0},  // decimal, not octal
        {"0x10", std::nullopt, std::nullopt},
        {"1e1", std::nullopt, 10.0},
        {"1e400", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},  // below the range
        {"101", std::nullopt, std::nullopt},  // above it
        {"", std::nullopt, std::nullopt},
        {" 5", std::nullopt, std::nullopt},
        {"5 ", std::nullopt, std::nullopt},
        {"+5", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.whole) {
            EXPECT_EQ(TarnCli::CheckedNumber<long>("--n", c.text, 0L, 100L), *c.whole);
        } else {
            EXPECT_THROW(TarnCli::CheckedNumber<long>("--n", c.text, 0L, 100L), CLI::ValidationError);
        }
        if (c.number) {
            EXPECT_DOUBLE_EQ(TarnCli::CheckedNumber<double>("--n", c.text, 0.0, 100.0), *c.number);
        } else {
            EXPECT_THROW(TarnCli::CheckedNumber<double>("--n", c.text, 0.0, 100.0), CLI::ValidationError);
        }
    }
}

TEST(CheckedNumberTest, AnOptionalNumberIsSetOnlyWhenGiven) {
    std::optional<long> frames;
    int port = 80;
    CLI::App app;
    TarnCli::AddNumber(app, "--frames", frames, 0L, LONG_MAX, "");
    TarnCli::AddNumber(app, "--port", port, 0, 65535, "");
    std::ostringstream out, err;
    // An empty result means the program should go on; a status here would be a usage error, so
    // `err` is shown.
    EXPECT_EQ(TarnCli::Parse(app, {"--port=8080"}, out, err), std::nullopt) << err.str();
    // The option's callback runs only when the option is given, so `frames` stays empty while the
    // 80 in `port` is replaced.
    EXPECT_FALSE(frames);
    EXPECT_EQ(port, 8080);
    EXPECT_EQ(TarnCli::Parse(app, {"--frames", "7"}, out, err), std::nullopt) << err.str();
    EXPECT_EQ(frames, 7);
}

}  // namespace
