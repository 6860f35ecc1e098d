/*
 * Runs command lines through ParseOptions from one table and checks the exit value, the resulting
 * options and the text written to both streams.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "tarn/app/Options.h"

namespace {

using TarnApp::Options;

// Each line either parses, with no output, into options that hold a property, or is refused
// with exit code 2 and a message on stderr.
TEST(OptionsTest, ValuesArriveInEitherSpellingAndBadLinesAreRefused) {
    // A row is of one kind or the other: with a predicate it must parse, and says stays empty;
    // with nullptr it must be refused, and says names what the message has to mention.
    struct Case {
        std::vector<std::string> args;
        std::function<bool(const Options&)> holds;  // null: the line is refused
        std::string says;                           // part of the refusal on stderr
    };
    // Rows cover both the "--name value" and "--name=value" forms. The data directory row holds a
    // second equals sign, so only the first may split the argument. A plain --autoplay leaves
    // autoplayStages at 0, yet an explicit --stages=0 is refused: that value can be had only by
    // leaving the setting out.
    const Case cases[] = {
        {{}, [](const Options& o) { return !o.headless && !o.frames && !o.seconds && o.width == 1280 && o.scene == "Boot" && !o.debug; }},
        {{"--debug"}, [](const Options& o) { return o.debug; }},
        {{"--frames", "60"}, [](const Options& o) { return o.frames == 60; }},
        {{"--frames=60"}, [](const Options& o) { return o.frames == 60; }},
        {{"--seconds=2.5"}, [](const Options& o) { return o.seconds == 2.5; }},
        {{"--seconds", "0"}, [](const Options& o) { return o.seconds == 0.0; }},
        {{"--size=720x1280"}, [](const Options& o) { return o.width == 720 && o.height == 1280; }},
        {{"--data-dir=/tmp/a=b"}, [](const Options& o) { return o.dataDir == "/tmp/a=b"; }},
        {{"--log-level", "none"}, [](const Options& o) { return o.logLevel == "none"; }},
        {{"--demo=ui", "--headless"}, [](const Options& o) { return o.demo == "ui" && o.headless; }},
        {{"--quality", "low"}, [](const Options& o) { return o.quality == "low"; }},
        {{}, [](const Options& o) { return o.quality == "auto"; }},
        {{"--screenshot=a.png", "--screenshot-frame=3"},
         [](const Options& o) { return o.screenshotFile == "a.png" && o.screenshotFrame == 3; }},
        {{"--record=r.json", "--print-digest"}, [](const Options& o) { return o.recordFile == "r.json" && o.printDigest; }},
        {{"--autoplay"}, [](const Options& o) { return o.autoplay && o.autoplayStages == 0 && o.autoplayPolicy == "all"; }},
        {{"--autoplay", "--stages=10", "--policy", "none"},
         [](const Options& o) { return o.autoplay && o.autoplayStages == 10 && o.autoplayPolicy == "none"; }},
        // The bot's settings need the bot and sensible values.
        {{"--stages", "2"}, nullptr, "--stages requires --autoplay"},
        {{"--policy=none"}, nullptr, "--policy requires --autoplay"},
        {{"--autoplay", "--policy=some"}, nullptr, "--policy"},
        {{"--autoplay", "--stages=0"}, nullptr, "--stages"},
        {{"--autoplay", "--stages=two"}, nullptr, "--stages"},
        {{"--autoplay", "--replay=r.json"}, nullptr, "excludes"},
        {{"--autoplay", "--demo=ui"}, nullptr, "excludes"},
        {{"--quality", "ultra"}, nullptr, "--quality"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        // Puts the joined arguments into each failure message, since all rows share the same
        // expectations.
        SCOPED_TRACE(line);
        // Fresh for each row, so the predicates see defaults plus this row's arguments and nothing
        // left from the row before.
        Options o;
        std::ostringstream out, err;
        const auto exit = TarnApp::ParseOptions(c.args, o, out, err);
        if (c.holds) {
            // No exit code means the program should carry on.
            EXPECT_EQ(exit, std::nullopt) << err.str();
            EXPECT_TRUE(c.holds(o));
            EXPECT_EQ(out.str() + err.str(), "");
        } else {
            EXPECT_EQ(exit, 2);
            // A substring is enough, so messages can be reworded as long as they still name the
            // option or the conflict.
            EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        }
    }
}

}  // namespace
