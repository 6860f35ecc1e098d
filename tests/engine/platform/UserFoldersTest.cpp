/*
 * Checks where the per-user folders for data, state and cache end up and how files move there from
 * an older layout. Resolving depends on environment variables, which the tests set through EnvVar
 * objects before the call, and gives plain paths that need not exist. Moving works on real files
 * in a temporary folder and is judged by what is on disk afterwards, on success and on failure
 * alike.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tarn/engine/platform/UserFolders.h"
#include "tarn/tests/engine/platform/EnvVar.h"
#include "tarn/tests/engine/platform/TempDir.h"

using Engine::AppFolders;
using Engine::UserFolder;
using Engine::UserFolders;

namespace {

namespace fs = std::filesystem;

TEST(UserFolders, FollowTheBaseDirectoryRules) {
    struct Case {
        const char* name;
        const char *home, *data, *state, *cache;  // environment; nullptr: unset
        AppFolders expected;
    };
    // Resolve appends the name to an absolute variable, as /d gives /d/tarn, and otherwise uses
    // the default below HOME. Without HOME, state has no default and falls back to the data
    // folder, hence /d/tarn twice in that row; with no usable base at all the paths are empty.
    const Case cases[] = {
        {"defaults below HOME", "/home/p", nullptr, nullptr, nullptr,
         {"/home/p/.local/share/tarn", "/home/p/.local/state/tarn", "/home/p/.cache/tarn"}},
        {"each variable moves its own folder", "/home/p", "/d", "/s", "/c", {"/d/tarn", "/s/tarn", "/c/tarn"}},
        {"relative values are ignored", "/home/p", "rel/d", "./s", "c",
         {"/home/p/.local/share/tarn", "/home/p/.local/state/tarn", "/home/p/.cache/tarn"}},
        {"empty values are ignored", "/home/p", "", "", "",
         {"/home/p/.local/share/tarn", "/home/p/.local/state/tarn", "/home/p/.cache/tarn"}},
        {"without HOME only absolute variables count", nullptr, "/d", nullptr, "/c", {"/d/tarn", "/d/tarn", "/c/tarn"}},
        {"a relative HOME is no home", "home/p", nullptr, nullptr, nullptr, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFs::EnvVar home("HOME", c.home), data("XDG_DATA_HOME", c.data), state("XDG_STATE_HOME", c.state),
            cache("XDG_CACHE_HOME", c.cache);
        AppFolders f = UserFolders::Resolve("tarn");
        EXPECT_EQ(f.data, c.expected.data);
        EXPECT_EQ(f.state, c.expected.state);
        EXPECT_EQ(f.cache, c.expected.cache);
    }
}

TEST(UserFolders, OneGivenFolderHoldsEverything) {
    TestFs::EnvVar data("XDG_DATA_HOME", "/d");
    // A given folder beats XDG_DATA_HOME and is taken as it is, with no tarn appended.
    AppFolders f = UserFolders::Resolve("tarn", "/tmp/one");
    EXPECT_EQ(f.data, "/tmp/one");
    EXPECT_EQ(f.state, "/tmp/one");
    EXPECT_EQ(f.cache, "/tmp/one");
}

TEST(UserFolders, AnOlderLayoutMovesIntoTheNewFoldersWithoutOverwriting) {
    TestFs::TempDir root;
    const std::string data = root / "data", state = root / "state";
    fs::create_directories(data + "/analytics");
    fs::create_directories(state);
    std::ofstream(data + "/engine.log") << "old log";
    std::ofstream(data + "/analytics/events.jsonl") << "old events";
    std::ofstream(data + "/prefs.db") << "save";
    std::ofstream(data + "/other.log") << "old";
    std::ofstream(state + "/other.log") << "new";

    std::string error;
    // The name absent does not exist and other.log is already in the target, yet neither makes the
    // move fail; analytics is a folder and moves with its content.
    ASSERT_TRUE(UserFolders::MoveFromOlderLayout(data, state, {"engine.log", "analytics", "other.log", "absent"}, error))
        << error;
    auto read = [](const std::string& p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    EXPECT_EQ(read(state + "/engine.log"), "old log");
    EXPECT_EQ(read(state + "/analytics/events.jsonl"), "old events");
    EXPECT_FALSE(fs::exists(data + "/engine.log"));
    EXPECT_EQ(read(state + "/other.log"), "new") << "what the new folder has already is kept";
    EXPECT_EQ(read(data + "/other.log"), "old");
    EXPECT_EQ(read(data + "/prefs.db"), "save") << "only the names asked for move";
}

TEST(UserFolders, WhatCannotMoveStaysWhereItIsWithAReason) {
    TestFs::TempDir root;
    const std::string data = root / "data";
    fs::create_directories(data);
    std::ofstream(data + "/engine.log") << "old log";
    std::ofstream(root / "blocker") << "a file where the folder should be";
    std::string error;
    // The blocker is a regular file, so no folder can be created below it, whatever rights the
    // process has.
    EXPECT_FALSE(UserFolders::MoveFromOlderLayout(data, root / "blocker/state", {"engine.log"}, error));
    EXPECT_NE(error.find("engine.log"), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(data + "/engine.log"));
}

}  // namespace
