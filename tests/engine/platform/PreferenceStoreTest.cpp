/*
 * Exercises the preference store through real files: values set in one store object are looked for
 * in a later one opened on the same path, so only what was saved can be seen. Other tests kill a
 * saving process, damage the file, take away write access or cap file sizes, and check what the
 * store keeps in memory and on disk. Checks under reduced rights run in a forked child and report
 * through numbered exit codes, because a failed expectation there would not reach the parent. The
 * last test goes through PlayerPrefs, whose saving follows the lifetime of a Runtime.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/platform/PlayerPrefs.h"
#include "tarn/engine/platform/PreferenceStore.h"
#include "tarn/tests/engine/platform/ChildProcess.h"
#include "tarn/tests/engine/platform/TempDir.h"

using namespace Engine;

namespace {

TEST(PreferenceStore, ValuesSurviveReopeningOnlyWhenSaved) {
    TestFs::TempDir dir;
    const std::string path = dir / "prefs.db";
    // The explicit length keeps the bytes after the embedded NUL, which a plain C string
    // conversion would cut off; 41 counts the 35 characters before it, the NUL, the four of tail
    // and the literal's own terminator. The quotes and SQL words check that keys and values are
    // stored as data.
    const std::string tricky = std::string("it's \"quoted\"; DROP TABLE prefs; --\0tail", 41);
    {
        PreferenceStore store(path);
        ASSERT_TRUE(store.isPersistent());
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetString("a", "fallback"), "fallback");
        store.SetString("a", "1");
        store.SetString("b", "2");
        store.SetString(tricky, tricky);
        store.SetString("gone", "x");
        store.DeleteKey("gone");
        EXPECT_EQ(store.GetString("a"), "1");
        EXPECT_TRUE(store.HasUnsavedChanges());
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.HasUnsavedChanges());
        store.SetString("a", "changed but not saved");
        store.SetString("c", "never saved");
    }
    {
        PreferenceStore store(path);
        EXPECT_EQ(store.GetString("a"), "1");
        EXPECT_EQ(store.GetString("b"), "2");
        EXPECT_EQ(store.GetString(tricky), tricky);
        EXPECT_FALSE(store.HasKey("gone"));
        EXPECT_FALSE(store.HasKey("c"));
        store.DeleteKey("b");
        ASSERT_TRUE(store.Save());
    }
    {
        PreferenceStore store(path);
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_TRUE(store.HasKey("a"));
        // DeleteAll and the set after it go out in one Save, and the order counts: the clearing
        // must not take the later key with it.
        store.DeleteAll();
        store.SetString("after", "clear");
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store(path);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetString("after"), "clear");
}

// A process that saves in a loop is killed at an arbitrary point, possibly inside a save. Every
// save writes the same round number under ten keys, so the reopened store must show one whole
// round, at least the last one the child reported as saved.
TEST(PreferenceStore, KilledProcessKeepsEverySavedRoundWhole) {
    TestFs::TempDir dir;
    const std::string path = dir / "prefs.db";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        // Opened after the fork and by the child alone; the parent opens the path only once the
        // child has been reaped.
        PreferenceStore store(path);
        for (int round = 1;; ++round) {
            store.DeleteKey("unsaved");  // set after the previous save and never saved
            for (int k = 0; k < 10; ++k) store.SetString("key" + std::to_string(k), std::to_string(round));
            if (!store.Save()) _exit(3);
            store.SetString("unsaved", "x");
            // Reported only after Save returned, so a number in the pipe stands for a finished
            // save.
            if (write(fds[1], &round, sizeof round) != sizeof round) _exit(4);
        }
    }
    // With the parent's copy of the write end left open, the read below would block forever if the
    // child exited early; closed, it sees end of file and the assertion fails.
    close(fds[1]);
    int last = 0;
    for (int i = 0; i < 25; ++i) ASSERT_EQ(read(fds[0], &last, sizeof last), static_cast<ssize_t>(sizeof last));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    // A normal exit with 3 or 4 would mean that a save or a pipe write failed before the kill.
    ASSERT_TRUE(WIFSIGNALED(status));

    PreferenceStore store(path);
    ASSERT_TRUE(store.isPersistent());
    const std::string round = store.GetString("key0");
    ASSERT_FALSE(round.empty());
    // Rounds count up from 1, so 25 reads leave last at 25. The child goes on saving until the
    // signal lands, so the stored round may be ahead, say 27.
    EXPECT_GE(std::stoi(round), last);
    for (int k = 1; k < 10; ++k) EXPECT_EQ(store.GetString("key" + std::to_string(k)), round) << k;
    EXPECT_FALSE(store.HasKey("unsaved"));
}

TEST(PreferenceStore, DamagedFileIsMovedAsideNotOverwritten) {
    TestFs::TempDir dir;
    const std::string path = dir / "prefs.db";
    {
        std::ofstream out(path, std::ios::binary);
        out << std::string(4096, 'G');
    }
    std::vector<std::string> errors;
    // The sink holds a reference to errors, so it must be removed before that vector goes out of
    // scope.
    int sink = Log::AddSink([&](LogLevel l, std::string_view m) {
        if (l == LogLevel::Error) errors.emplace_back(m);
    });
    {
        PreferenceStore store(path);
        EXPECT_TRUE(store.isPersistent());
        EXPECT_FALSE(store.HasKey("a"));
        store.SetString("a", "fresh");
        EXPECT_TRUE(store.Save());
    }
    Log::RemoveSink(sink);
    EXPECT_FALSE(errors.empty());
    std::ifstream kept(path + ".corrupt1", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, std::string(4096, 'G'));
    EXPECT_EQ(PreferenceStore(path).GetString("a"), "fresh");
}

TEST(PreferenceStore, UnopenableFileMakesSaveFail) {
    TestFs::TempDir dir;
    // A folder where the file should be: it cannot be opened, and saving must say so.
    std::filesystem::create_directories(dir / "prefs.db");
    PreferenceStore store(dir / "prefs.db");
    EXPECT_FALSE(store.isPersistent());
    // Without a usable file the store still answers from memory; Save reports the failure and the
    // change stays marked as unsaved.
    store.SetString("a", "1");
    EXPECT_EQ(store.GetString("a"), "1");
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.HasUnsavedChanges());
}

TEST(PreferenceStore, AStoreThatCannotBeWrittenIsReadOnlyAndKeepsWhatItHolds) {
    TestFs::TempDir dir;
    const std::string path = dir / "prefs.db";
    {
        PreferenceStore store(path);
        store.SetString("clears", "3");
        ASSERT_TRUE(store.Save());
    }
    // Codes 1 to 4 name the step that failed; 100 comes from the helper when it cannot switch
    // user, and -1 when the child did not exit normally.
    int result = TestFs::RunWithoutWriteAccess(dir.path(), [&] {
        PreferenceStore store(path);
        if (store.GetString("clears") != "3") return 1;  // before, the store opened empty
        if (!store.isPersistent() || !store.isReadOnly() || store.canSave()) return 2;
        store.SetString("clears", "4");
        if (store.GetString("clears") != "4") return 3;  // play goes on in memory
        if (store.Save() || !store.HasUnsavedChanges()) return 4;
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(PreferenceStore(path).GetString("clears"), "3") << "the file is as it was";

    // Writable again (rights fixed): the next save writes what the store holds in memory.
    result = TestFs::RunWithoutWriteAccess(dir.path(), [&] {
        PreferenceStore store(path);
        if (!store.isReadOnly()) return 1;
        store.SetString("clears", "5");
        if (store.Save()) return 2;
        // The child owns the folder and its files, so it may restore the modes itself; the same
        // store object then has to notice that writing works again.
        TestFs::SetFolderModes(dir.path(), true);
        if (!store.Save() || !store.canSave() || store.isReadOnly()) return 3;
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(PreferenceStore(path).GetString("clears"), "5");
}

TEST(PreferenceStore, AFullDiskFailsTheSaveAndSavingResumesWhenThereIsRoom) {
    TestFs::TempDir dir;
    const std::string path = dir / "prefs.db";
    {
        PreferenceStore store(path);
        store.SetString("clears", "3");
        ASSERT_TRUE(store.Save());
    }
    int result = TestFs::RunWithFileSizeLimit(64 * 1024, [&](const std::function<void()>& raiseLimit) {
        PreferenceStore store(path);
        if (store.GetString("clears") != "3" || !store.canSave()) return 1;
        store.SetString("clears", "4");
        // 1 << 20 is 1048576 bytes, sixteen times the 65536 allowed, which makes the save fail
        // although the store opened as savable.
        store.SetString("big", std::string(1 << 20, 'x'));
        if (store.Save()) return 2;  // the disk is full
        if (store.canSave() || !store.HasUnsavedChanges()) return 3;
        raiseLimit();
        if (!store.Save()) return 4;  // room again: nothing was lost meanwhile
        if (!store.canSave() || store.HasUnsavedChanges()) return 5;
        return 0;
    });
    EXPECT_EQ(result, 0);
    PreferenceStore store(path);
    EXPECT_EQ(store.GetString("clears"), "4");
    EXPECT_EQ(store.GetString("big").size(), std::size_t{1} << 20);
}

TEST(PlayerPrefs, UsesTheDataFolderAndSavesWhenTheRuntimeEnds) {
    TestFs::TempDir dir;
    RuntimeOptions options;
    options.dataPath = dir.path();
    {
        Runtime rt(options);
        PlayerPrefs::SetString("saved", "yes");
        EXPECT_TRUE(PlayerPrefs::Save());
        // No Save follows: the value reaches the file only because the Runtime writes pending
        // preferences when it ends.
        PlayerPrefs::SetString("at exit", "also");
    }
    EXPECT_TRUE(std::filesystem::exists(dir / PlayerPrefs::FileName));
    {
        Runtime rt(options);
        EXPECT_EQ(PlayerPrefs::GetString("saved"), "yes");
        EXPECT_EQ(PlayerPrefs::GetString("at exit"), "also");
        PlayerPrefs::DeleteKey("saved");
        EXPECT_FALSE(PlayerPrefs::HasKey("saved"));
    }
    Runtime memoryOnly;  // no data folder: works, keeps nothing
    PlayerPrefs::SetString("k", "v");
    // With no file asked for, Save counts as a success, unlike a store whose file cannot be
    // opened, where it returns false.
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::GetString("k"), "v");
}

}  // namespace
