/*
 * Checks the log file sink by logging while a LogFile object lives and reading the file back after
 * its scope ends, since the object's lifetime is what attaches the file to the log. Both a
 * reopened file and an oversized one are covered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "tarn/engine/platform/LogFile.h"
#include "tarn/tests/engine/platform/TempDir.h"

using namespace Engine;

namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(LogFile, AppendsOneLinePerEntryWhileAttached) {
    TestFs::TempDir dir;
    const std::string path = dir / "logs/engine.log";
    {
        LogFile file(path, LogLevel::Info);
        ASSERT_TRUE(file.isOpen());
        Log::Debug("below the level");
        Log::Info("first");
        Log::Error("two\nlines");
    }
    Log::Info("after detaching");
    {
        LogFile again(path);
        Log::Warning("appended");
    }
    // Three entries remain: the debug one is below Info, and the one logged between the two scopes
    // finds no file attached.
    auto lines = Lines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[info\] first)")))
        << lines[0];
    EXPECT_NE(lines[1].find("[error] two\\nlines"), std::string::npos);
    EXPECT_NE(lines[2].find("[warning] appended"), std::string::npos);
}

TEST(LogFile, StartsAFreshFileWhenTheOldOneIsTooLarge) {
    TestFs::TempDir dir;
    const std::string path = dir / "engine.log";
    { std::ofstream(path) << std::string(200, 'x') << "\n"; }
    {
        // The old file holds 201 bytes, 200 letters and a newline, so the limit of 100 is exceeded
        // when it is opened.
        LogFile file(path, LogLevel::Debug, 100);
        Log::Info("new file");
    }
    EXPECT_EQ(Lines(path).size(), 1u);
    EXPECT_EQ(Lines(path + ".1").at(0), std::string(200, 'x'));
}

}  // namespace
