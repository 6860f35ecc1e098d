/*
 * Starts the built tarn program as a child process and judges it from outside, by its exit code,
 * its output and the files it leaves. RunTarn joins environment words, the program's path and the
 * arguments into one shell command, and the fixture gives a test its own temporary folder, from
 * which Data makes the paths for those arguments. Where a test runs the program again on the same
 * folder or on a recording, the order matters, because the later run depends on what the earlier
 * one left. ContentWith and CountLines serve the test that starts the game on damaged copies of
 * its content.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "tarn/engine/content/DataFolderLock.h"
#include "tarn/tests/engine/platform/RunCommand.h"

namespace {

using RunResult = TestFs::CommandResult;

// Runs the real program; arguments are passed through the shell, so keep them to plain tokens.
// `env` is a list of NAME=VALUE words set for the program.
RunResult RunTarn(const std::string& args, bool withoutDisplay = false, const std::string& env = "") {
    // The env utility takes its -u options before the NAME=VALUE words, so the part that clears
    // the display variables comes first. A caller may for the same reason begin `env` with -u
    // words of its own, as the user folder test does. With neither, the program simply inherits
    // this process's environment.
    std::string prefix = std::string("env ") + (withoutDisplay ? "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " : "") + env + " ";
    return TestFs::RunCommand(prefix + std::string(TARN_BINARY_DIR) + "/app/tarn " + args);
}

// Gives a test an empty folder for saves, scripts, recordings and pictures, and deletes it
// afterwards.
class HeadlessRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and the test name keeps
        // the tests of one process apart, as in tarn-e2e-4711-DebugModeIsOffUnlessAskedFor.
        // GoogleTest knows the current test only while one is running, so the path is made here
        // and not in an initializer of the field.
        dir = std::filesystem::temp_directory_path() /
              ("tarn-e2e-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again in time, so a killed run may have left a folder of this very
        // name. An old save in it would change what the program does; a folder that does not exist
        // is no error here.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    // GoogleTest calls this after a failed ASSERT too, so the files of a failed test are gone as
    // well; what remains for finding the cause is the output printed with the check.
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Only builds the path and creates nothing. The result goes into the shell command without
    // quotes, so `name` must be free of spaces and shell signs.
    std::string Data(const std::string& name) { return (dir / name).string(); }
    std::filesystem::path dir;
};

}  // namespace

TEST_F(HeadlessRunTest, BootsThroughTheLoaderIntoTheMainGame) {
    RunResult r = RunTarn("--headless --frames 300 --data-dir " + Data("data"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto boot = r.output.find("Boot : SceneLoaded");
    auto main = r.output.find("MainGame : SceneLoaded");
    // Both finds must succeed before the order is compared: npos is the largest value, so a
    // missing MainGame line would pass the EXPECT_LT below.
    ASSERT_NE(boot, std::string::npos) << r.output;
    ASSERT_NE(main, std::string::npos) << r.output;
    EXPECT_LT(boot, main);
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "prefs.db")) << "the first run writes a default save record";
}

// A run without a window never needs the windowing and sound libraries, so it does not pay for loading
// them at start either; the window still opens them when it is asked for (the window tests).
TEST_F(HeadlessRunTest, AHeadlessRunLoadsNoWindowOrSoundLibrary) {
    // The first element is spelled as a std::string so that both have one type and the braces form
    // a list the loop can walk. The two cover a run that only prints its version and one that
    // steps the game.
    for (const std::string& args : {std::string("--version"), "--headless --frames 10 --data-dir " + Data("data")}) {
        // LD_DEBUG=files makes the dynamic loader of glibc report the libraries it opens as
        // file=NAME, including those opened later with dlopen. The display variables are cleared
        // too.
        RunResult r = RunTarn(args, true, "LD_DEBUG=files");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // This is the proof that there is a report at all. Without it the searches below, which
        // expect to find nothing, would pass on empty output.
        ASSERT_NE(r.output.find("file=libc.so"), std::string::npos) << "the loader reported nothing: " << r.output;
        // The names stop before any version suffix, so file=libSDL2 also matches a line with
        // file=libSDL2-2.0.so.0.
        for (const char* library : {"libSDL2", "libX11", "libwayland", "libpulse", "libasound", "libdbus"})
            EXPECT_EQ(r.output.find(std::string("file=") + library), std::string::npos) << args << " loaded " << library;
    }
}

TEST_F(HeadlessRunTest, ASecondInstanceOnTheSameDataFolderIsRefused) {
    std::filesystem::create_directories(dir / "data");
    {
        // The first instance holds the folder (here, this test process).
        std::string error;
        // The lock lasts as long as `held`, which ends with this block. The refused run must
        // therefore stay inside the block and the successful one after it.
        auto held = Engine::DataFolderLock::Acquire(Data("data"), error);
        ASSERT_TRUE(held && held->held()) << error;
        RunResult second = RunTarn("--headless --frames 30 --data-dir " + Data("data"));
        EXPECT_NE(second.exitCode, 0) << second.output;
        // The message has to name the holder, and that is this test process, not another tarn.
        EXPECT_NE(second.output.find("in use by process " + std::to_string(::getpid())), std::string::npos) << second.output;
        EXPECT_FALSE(std::filesystem::exists(dir / "data" / "prefs.db")) << "the refused instance wrote nothing";
    }
    // The same command as the refused one, now with the lock released, so the lock was the only
    // reason for the refusal.
    RunResult after = RunTarn("--headless --frames 30 --data-dir " + Data("data"));
    EXPECT_EQ(after.exitCode, 0) << after.output;
}

TEST_F(HeadlessRunTest, BadCommandLinesAndMissingContentFailWithAMessage) {
    RunResult unknown = RunTarn("--no-such-option");
    EXPECT_NE(unknown.exitCode, 0);
    EXPECT_NE(unknown.output.find("unknown option"), std::string::npos);
    // A value that is not a number must be reported together with the option it belongs to.
    RunResult frames = RunTarn("--headless --frames lots");
    EXPECT_NE(frames.exitCode, 0);
    EXPECT_NE(frames.output.find("--frames"), std::string::npos);
    RunResult content = RunTarn("--headless --frames 1 --content " + Data("nowhere") + " --data-dir " + Data("d"));
    EXPECT_NE(content.exitCode, 0);
    EXPECT_NE(content.output.find("content folder not found"), std::string::npos);
    // Without --headless the program wants a window, and the cleared variables leave it no
    // display. The message must also name --headless, the way to run without one.
    RunResult noDisplay = RunTarn("--frames 1 --data-dir " + Data("d"), true);
    EXPECT_NE(noDisplay.exitCode, 0);
    EXPECT_NE(noDisplay.output.find("no display is available"), std::string::npos) << noDisplay.output;
    EXPECT_NE(noDisplay.output.find("--headless"), std::string::npos);
    // The counterpart to the failures above: asking for help prints the options too but counts as
    // success.
    RunResult help = RunTarn("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
}

TEST_F(HeadlessRunTest, ARecordedRunReplaysToTheSameEndState) {
    // The drag begins at frame 20 and takes 40 frames; with "release" false the finger then stays
    // down until the "up" at frame 90. A press without movement follows from frame 120 to 150, so
    // both touches end well inside the 240 recorded frames.
    std::ofstream(dir / "touches.json") << R"([
        {"frame": 20, "drag": {"from": [640, 300], "to": [900, 420], "frames": 40, "release": false}},
        {"frame": 90, "up": true},
        {"frame": 120, "down": [300, 200]},
        {"frame": 150, "up": true}
    ])";
    RunResult recorded = RunTarn("--headless --frames 240 --print-digest --data-dir " + Data("rec") +
                                 " --touch-script " + Data("touches.json") + " --record " + Data("run.jsonl"));
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    // The replay gets an empty data folder of its own, since the save written by the recorded run
    // would give it a different start. It is given no frame count and no touch script, so both the
    // length and the input have to come from the recording.
    RunResult replayed =
        RunTarn("--headless --print-digest --data-dir " + Data("rep") + " --replay " + Data("run.jsonl"));
    ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
    // Cuts out the text from "digest: " to the end of its line, or gives an empty string when
    // there is none. If no newline follows, npos - at is still a huge count and substr stops at
    // the end of the text.
    auto digestOf = [](const std::string& out) {
        auto at = out.find("digest: ");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    // Two runs that both print no digest would compare equal below, so the first must have one.
    EXPECT_FALSE(digestOf(recorded.output).empty());
    EXPECT_EQ(digestOf(recorded.output), digestOf(replayed.output));
}

TEST_F(HeadlessRunTest, DemosWriteTheirPictureHeadless) {
    for (std::string demo : {"render", "ui"}) {
        std::string shot = Data(demo + ".png");
        RunResult r = RunTarn("--demo " + demo + " --headless --screenshot " + shot + " --size 640x360");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        ASSERT_TRUE(std::filesystem::exists(shot)) << demo;
        std::ifstream png(shot, std::ios::binary);
        // Zeroed so that a file shorter than eight bytes compares unequal instead of leaving unset
        // characters in the check.
        char magic[8] = {};
        png.read(magic, 8);
        // A PNG file begins with a byte outside ASCII followed by the letters PNG, hence the three
        // characters from index 1.
        EXPECT_EQ(std::string(magic + 1, 3), "PNG") << demo;
    }
}

TEST_F(HeadlessRunTest, SavesLogsAndDownloadsGoToTheirOwnUserFoldersAndAnOlderFolderIsStillRead) {
    namespace fs = std::filesystem;
    // Serves as HOME for both runs. In the first, XDG_DATA_HOME is unset, the state value is
    // relative and the cache value is empty, so the folders have to be worked out from here.
    const fs::path home = dir / "home";
    // The older layout: everything in the data folder.
    fs::create_directories(home / ".local/share/tarn/analytics");
    // The line marks this log, so that it can be recognised at its new place.
    std::ofstream(home / ".local/share/tarn/engine.log") << "an older run\n";
    // Opening the stream creates the file. It may stay empty, because only its presence in the new
    // folder is checked.
    std::ofstream(home / ".local/share/tarn/analytics/events.jsonl") << "";
    // Relative values are ignored, so the defaults below HOME are used.
    RunResult r = RunTarn("--headless --frames 60", false,
                          "-u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME HOME=" + home.string() +
                              " XDG_STATE_HOME=relative/state XDG_CACHE_HOME=");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(fs::exists(home / ".local/share/tarn/prefs.db")) << r.output;
    std::ifstream log(home / ".local/state/tarn/engine.log");
    std::string first;
    // The old line must still be the first one. A log started anew or truncated after the move
    // would begin with a line of this run.
    std::getline(log, first);
    EXPECT_EQ(first, "an older run") << "the older log moved and goes on";
    EXPECT_TRUE(fs::exists(home / ".local/state/tarn/analytics/events.jsonl"));
    // The log has to be moved, not copied, so the old place must be empty.
    EXPECT_FALSE(fs::exists(home / ".local/share/tarn/engine.log"));
    EXPECT_FALSE(fs::exists(dir / "relative"));

    // Now the three variables hold absolute paths and win over the same HOME. Each of the folders
    // gets a tarn folder inside it.
    RunResult moved = RunTarn("--headless --frames 1", false,
                              "HOME=" + home.string() + " XDG_DATA_HOME=" + Data("d") + " XDG_STATE_HOME=" + Data("s") +
                                  " XDG_CACHE_HOME=" + Data("c"));
    ASSERT_EQ(moved.exitCode, 0) << moved.output;
    EXPECT_TRUE(fs::exists(dir / "d/tarn/prefs.db"));
    EXPECT_TRUE(fs::exists(dir / "s/tarn/engine.log"));
    EXPECT_TRUE(fs::is_directory(dir / "c/tarn"));
}

// A picture that cannot be written is a failed run, for the game as for the demos.
TEST_F(HeadlessRunTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
    // With a plain file as its parent, the picture cannot be created by any user. A folder without
    // write permission would not stop root.
    std::ofstream(dir / "not-a-folder") << "a file where a folder is expected";
    const std::string shot = (dir / "not-a-folder" / "shot.png").string();
    // The empty entry runs the game itself. The trailing space in the other one separates it from
    // the options appended below.
    for (std::string program : {"--demo render ", ""}) {
        SCOPED_TRACE(program.empty() ? "the game" : program);
        RunResult r = RunTarn(program + "--headless --screenshot " + shot + " --size 320x180 --data-dir " + Data("d"));
        EXPECT_NE(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("screenshot could not be written"), std::string::npos) << r.output;
    }
}

namespace {

// The game's content with one text of one file replaced (the whole file when `from` is empty).
std::string ContentWith(const std::filesystem::path& dir, const std::string& file, const std::string& from,
                        const std::string& to) {
    auto root = dir / "content";
    // The copy is made without an overwrite option and so fails on files that already exist; a
    // caller using the same `dir` again must remove the content folder first.
    std::filesystem::copy(TARN_SOURCE_DIR "/content", root, std::filesystem::copy_options::recursive);
    std::ifstream in(root / file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto at = from.empty() ? 0 : text.find(from);  // nothing to find: the whole file
    // Fails when the shipped content no longer holds the text to be replaced, since the case would
    // then test nothing. It is an EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    EXPECT_NE(at, std::string::npos) << from;
    // Only the first occurrence is replaced, so `from` must be long enough to hit the right place.
    if (at != std::string::npos) text.replace(at, from.empty() ? text.size() : from.size(), to);
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the program starts.
    std::ofstream(root / file, std::ios::trunc) << text;
    return root.string();
}

// Counts lines, not occurrences: for "x x\nb\nx" and "x" the result is 2, as the first line counts
// once. Empty text gives 0.
int CountLines(const std::string& text, const std::string& containing) {
    int n = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        // The last line may lack its newline. It then ends with the text, and start becomes size +
        // 1, which ends the loop.
        if (end == std::string::npos) end = text.size();
        if (text.substr(start, end - start).find(containing) != std::string::npos) ++n;
        start = end + 1;
    }
    return n;
}

}  // namespace

// A mistake in the content stops the start-up with one message and a failed exit, instead of a
// game nobody can play.
TEST_F(HeadlessRunTest, ContentWithAMistakeEndsTheStartUpWithOneMessage) {
    // One mistake and the message it must cause. `file` is relative to the content folder, and
    // `inMessage` is a part of the message that must appear in exactly one line. `env` has a
    // default so that rows without environment words can leave it out.
    struct Case {
        const char* what;
        std::string file, from, to, inMessage;
        std::string env = "";
    };
    // Index 1 in the item type message is the row with id 2, as the rows count from 0. The last
    // row replaces a text by itself, so its content stays correct and the mistake comes from the
    // environment alone.
    const std::vector<Case> cases = {
        {"a typo in the game configuration", "Resources/GameConfig.json", "\"MaxItemStock\"", "\"MaxItemStok\"",
         "Player.MaxItemStok: unknown field"},
        {"an item type no table allows", "Resources/MasterData/StageMaster.json", "\"id\": 2, \"itemType1\": 1,",
         "\"id\": 2, \"itemType1\": 7,", "param[1].itemType1: 7 is not an item type"},
        // Every scene and template the game can reach is checked as a build would before the first scene.
        {"a typo in the main game scene", "scenes/MainGame.json", "\"fieldOfView\"", "\"fieldOfVeiw\"",
         "scenes/MainGame.json"},
        {"a reference to nothing in the main game UI scene", "scenes/MainGameUi.json", "\"main\": \"Canvas/MainUI\"",
         "\"main\": \"Canvas/NoSuchUI\"", "Canvas/NoSuchUI"},
        {"a typo in the stage template", "templates/Stage/Stage.json", "\"gimmickSettings\"", "\"gimmickSetings\"",
         "templates/Stage/Stage.json"},
        {"a reference to nothing in the goal template", "templates/Gimmicks/Goal.json", "\"itemImport\": \"ItemImport\"",
         "\"itemImport\": \"NoImport\"", "NoImport"},
        {"a typo in the player template", "templates/Player/Player.json", "\"stackPosition\"", "\"stackPositon\"",
         "templates/Player/Player.json"},
        {"a catalogue entry naming a missing file", "catalog/stage.json", "templates/Stage/Stage.json",
         "templates/Stage/Nowhere.json", "Templates/Stage/Stage: the file"},
        {"an object made at start that does not exist", "config/InitializeObjectData.json", "\"Templates/System/SoundManager\"",
         "\"Templates/System/NoManager\"", "Templates/System/NoManager"},
        {"an empty stage table", "Resources/MasterData/StageMaster.json", "", "{\"param\": []}",
         "the stage table has no rows"},
        // A key that cannot encrypt would lose every save without a word.
        {"a save key of 15 characters", "Resources/QV.Basic.Config.json", "\"VARbXByV9j6U8yyyU9m1Sa8eG4t7bNtY\"",
         "\"VARbXByV9j6U8yy\"", "QV.Basic.Config.encryptHashKey: the save key is shorter than 16 characters"},
        {"a save key of 5 characters in the environment", "Resources/GameConfig.json", "\"MaxItemStock\"", "\"MaxItemStock\"",
         "TARN_ENCRYPT_HASH_KEY: the save key is shorter than 16 characters", "TARN_ENCRYPT_HASH_KEY=short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the copy of the previous case. Its mistake would otherwise remain beside the new
        // one, and copying over existing files would throw.
        std::filesystem::remove_all(dir / "content");
        std::string content = ContentWith(dir, c.file, c.from, c.to);
        RunResult r = RunTarn("--headless --frames 120 --content " + content + " --data-dir " + Data("data"), false, c.env);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        // Zero would mean the mistake went unreported or was named differently, two that it was
        // reported twice.
        EXPECT_EQ(CountLines(r.output, c.inMessage), 1) << r.output;
        EXPECT_EQ(CountLines(r.output, "[error]"), 0) << "no follow-on errors: " << r.output;
        EXPECT_EQ(r.output.find("SceneLoaded"), std::string::npos) << "the game did not start: " << r.output;
    }
}

TEST_F(HeadlessRunTest, AutoplayPrintsAStageLinePerClearAndGoesOnFromTheSave) {
    // Both runs share the data folder, which lets the second go on from the first. Without log
    // lines, the output can be checked from its very first character.
    const std::string data = " --log-level none --data-dir " + Data("play");
    RunResult first = RunTarn("--headless --autoplay --stages 2" + data);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("stage 1: "), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("stage 2: "), std::string::npos) << first.output;
    EXPECT_NE(first.output.find(", bills "), std::string::npos) << first.output;
    EXPECT_EQ(first.output.find("stage 3: "), std::string::npos) << "--stages 2 stops after two clears";

    RunResult next = RunTarn("--headless --autoplay --stages 1 --policy none" + data);
    ASSERT_EQ(next.exitCode, 0) << next.output;
    // rfind with position 0 matches only at the start of the text. The first line must therefore
    // be stage 3; a run that began again with stage 1 would fail.
    EXPECT_EQ(next.output.rfind("stage 3: ", 0), 0u) << "the bot plays on from the saved clears:\n" << next.output;
}

TEST_F(HeadlessRunTest, AutoplayThatMakesNoProgressFailsWithWhereItWasAndWhatItTried) {
    // A finger that went down first and never moves holds the character still; the bot's own
    // finger is only the second touch.
    std::ofstream(dir / "hold.json") << R"([{"frame": 1, "down": [100, 100]}])";
    RunResult r = RunTarn("--headless --autoplay --log-level none --touch-script " + Data("hold.json") +
                          " --data-dir " + Data("stuck"));
    // Exit code 3 tells a stalled bot apart from a start-up stopped by bad content, which ends
    // with 1.
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_NE(r.output.find("no progress for 60 s of game time: stage 1, main loop in state Main"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("collecting at the stage pile"), std::string::npos) << r.output;
}

// The shipped configuration plays without developer tools; --debug brings the console for one run.
TEST_F(HeadlessRunTest, DebugModeIsOffUnlessAskedFor) {
    // A line logged when the console is set up, used as the sign of its presence.
    const std::string console = "DebugConsoleSupporter: fitting the debug console to the screen";
    RunResult shipped = RunTarn("--headless --frames 120 --data-dir " + Data("data"));
    ASSERT_EQ(shipped.exitCode, 0) << shipped.output;
    EXPECT_EQ(shipped.output.find(console), std::string::npos) << shipped.output;
    // Differs from the run above only in --debug. It also shows that the searched line still
    // exists in this wording; otherwise its absence above would prove nothing.
    RunResult debug = RunTarn("--headless --debug --frames 120 --data-dir " + Data("data"));
    ASSERT_EQ(debug.exitCode, 0) << debug.output;
    EXPECT_NE(debug.output.find(console), std::string::npos) << debug.output;
}
