/*
 * Covers where files may be read and written: the default data folder, paths kept inside a root,
 * whole-file replacement, the lock on a data folder, and reads of streaming assets. Tests that
 * need a folder give the runtime a temporary one through its options. The last test is different:
 * it checks the real catalogue in the build folder.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ContentTestUtil.h"
#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/DataFolder.h"
#include "tarn/engine/content/DataFolderLock.h"
#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/content/Paths.h"
#include "tarn/engine/content/StreamingAssets.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/tests/engine/platform/EnvVar.h"

using namespace Engine;

namespace {

using TestFs::EnvVar;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

TEST(DataFolder, DefaultFollowsTheBaseDirectoryRules) {
    {
        EnvVar xdg("XDG_DATA_HOME", "/x/data");
        EXPECT_EQ(DataFolder::DefaultPath(), "/x/data/tarn");
    }
    // Stays in force to the end of the test, because both remaining checks fall back to HOME. The
    // inner scopes end each XDG_DATA_HOME setting before the next.
    EnvVar home("HOME", "/home/player");
    {
        EnvVar xdg("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
        EXPECT_EQ(DataFolder::DefaultPath(), "/home/player/.local/share/tarn");
    }
    EnvVar xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(DataFolder::DefaultPath(), "/home/player/.local/share/tarn");
}

TEST(DataFolder, MadeOnDemandAndPathsStayInside) {
    ContentTest::TempContent temp;
    RuntimeOptions options;
    options.dataPath = temp.Path("data/tarn");
    Runtime rt(options);
    // Setting the path must not create the folder; the Resolve call below does that, along with
    // the parent folder of the file.
    EXPECT_FALSE(std::filesystem::exists(options.dataPath));

    std::string path, error;
    ASSERT_TRUE(DataFolder::Resolve("saves/user.json", path, error)) << error;
    EXPECT_EQ(path, options.dataPath + "/saves/user.json");
    EXPECT_TRUE(std::filesystem::is_directory(options.dataPath + "/saves"));

    ASSERT_TRUE(DataFolder::WriteFileAtomically(path, "first", error)) << error;
    // The second write covers replacing a file that already exists.
    ASSERT_TRUE(DataFolder::WriteFileAtomically(path, "second", error)) << error;
    EXPECT_EQ(ReadAll(path), "second");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // "a/../../b" looks harmless at first: the first ".." only cancels "a", but the second climbs
    // above the folder.
    for (const char* bad : {"../escape.json", "/etc/passwd", "a/../../b", "", "a\\..\\b"}) {
        EXPECT_FALSE(DataFolder::Resolve(bad, path, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(temp.Path("data/escape.json")));
}

TEST(DataFolder, OneLockHolderAtATimeAndTheRefusalNamesIt) {
    ContentTest::TempContent temp;
    const std::string folder = temp.Path("data");
    std::filesystem::create_directories(folder);
    std::string error;
    auto first = DataFolderLock::Acquire(folder, error);
    ASSERT_TRUE(first) << error;
    EXPECT_TRUE(first->held());

    // Built before the fork, so the child compares against the parent's process id and not its
    // own.
    const std::string holder = "in use by process " + std::to_string(::getpid());
    EXPECT_FALSE(DataFolderLock::Acquire(folder, error)) << "a second lock in the same process";
    EXPECT_NE(error.find(holder), std::string::npos) << error;
    // Another process: the second instance of the game.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child has a copy of the parent's memory, including the held lock object. Leaving through
    // _exit skips destructors and the test framework's shutdown, and the exit status carries the
    // result, since a failed check in the child would not reach the parent.
    if (child == 0) {
        std::string why;
        auto second = DataFolderLock::Acquire(folder, why);
        _exit(!second && why.find(holder) != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal fails here too, because WIFEXITED is then false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Destroying the holder is what gives the lock back.
    first.reset();
    auto again = DataFolderLock::Acquire(folder, error);
    EXPECT_TRUE(again && again->held()) << error;
    // Other folders are independent: tests each use their own.
    const std::string other = temp.Path("other");
    std::filesystem::create_directories(other);
    EXPECT_TRUE(DataFolderLock::Acquire(other, error)) << error;
}

TEST(DataFolder, WithoutAFolderNothingIsWritten) {
    Runtime rt;  // no dataPath: tests and tools never touch a real user's folder
    std::string path, error;
    EXPECT_FALSE(DataFolder::Resolve("saves/user.json", path, error));
    EXPECT_EQ(error, "no persistent data folder is set");
}

TEST(Paths, JoinInsideCleansAndRefuses) {
    struct Case {
        const char* root;
        const char* relative;
        const char* expected;  // null: refused
    };
    // Cleaning drops "." and empty parts, so "a/./b//c.json" becomes "a/b/c.json". "./" is refused
    // because nothing is left of it, which would name the root itself.
    for (const Case& c : {Case{"content", "a/./b//c.json", "content/a/b/c.json"}, Case{"content/", "x", "content/x"},
                          Case{"", "x/y", "x/y"}, Case{"content", "..", nullptr}, Case{"content", "./", nullptr},
                          Case{"content", "/abs", nullptr}}) {
        std::string out, error;
        bool ok = JoinInside(c.root, c.relative, out, error);
        if (c.expected) {
            EXPECT_TRUE(ok) << c.relative << ": " << error;
            EXPECT_EQ(out, c.expected);
        } else {
            EXPECT_FALSE(ok) << c.relative;
        }
    }
}

TEST(StreamingAssets, ReadsInsideItsFolderOnly) {
    ContentTest::TempContent temp;
    temp.Write("StreamingAssets/bundles/manifest", "m1");
    // Exists just outside the streaming folder, so the refusal below cannot be put down to an
    // absent file.
    temp.Write("secret.txt", "s");
    RuntimeOptions options;
    options.contentPath = temp.root();
    Runtime rt(options);
    std::string bytes, error;
    ASSERT_TRUE(StreamingAssets::ReadAll("bundles/manifest", bytes, error)) << error;
    EXPECT_EQ(bytes, "m1");
    EXPECT_FALSE(StreamingAssets::ReadAll("../secret.txt", bytes, error));
    EXPECT_FALSE(StreamingAssets::ReadAll("bundles/none", bytes, error));
    // The message gives the full path, not the relative one the caller passed.
    EXPECT_EQ(error, temp.root() + "/StreamingAssets/bundles/none: file not found");
}

// Every address in the game's own catalogue names a file that exists.
TEST(ShippedContent, CatalogueEntriesPointAtExistingFiles) {
    std::string root = TARN_BUILD_CONTENT_DIR;  // the sounds are generated into the build
    if (!std::filesystem::is_directory(root + "/catalog")) GTEST_SKIP() << "no catalogue yet";
    RuntimeOptions options;
    options.contentPath = root;
    Runtime rt(options);
    // Has to be in place before Addresses() reads the catalogue, or its errors would be missed.
    ContentTest::LogCapture log;
    auto addresses = Assets::Addresses();
    // front() is evaluated only when the check fails, and then the list has at least one entry.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    for (const auto& address : addresses) {
        std::string file, error;
        // Stops at the first address that does not resolve, while an absent file is reported and
        // the loop goes on.
        ASSERT_TRUE(Assets::FileOf(address, file, error)) << error;
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << address << " -> " << file;
    }
}
