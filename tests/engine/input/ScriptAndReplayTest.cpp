/*
 * Drives the engine's input from scripts and from recordings, and checks what a game would see in
 * each frame. The playback tests keep one Runtime alive, start a source, step the Runtime and then
 * read the shared Input and Time state, either directly or as a snapshot. Order matters: a source
 * is started before the steps it feeds, and the state is read before the next step replaces it.
 * The parser tests feed malformed text and look for a telling fragment in the error message.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/InputRecording.h"
#include "tarn/engine/input/ScriptedInput.h"

using namespace Engine;

namespace {
// Everything the playback tests compare for one frame. The defaulted comparison is exact for
// floats too, so a recording that rounded a position or a time step would make the snapshots
// differ.
struct FrameSnapshot {
    float dt;
    std::vector<Touch> touches;
    bool mouseDown, mouseUp;
    std::string text;
    bool escape;
    bool operator==(const FrameSnapshot&) const = default;
};

// Reads the shared state left by the latest step, so it belongs directly after each Step. One step
// without a snapshot would shift all later frames in the comparison.
FrameSnapshot Snap() {
    return {Time::unscaledDeltaTime(), Input::touches(), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0),
            Input::inputString(), Input::GetKey(KeyCode::Escape)};
}

// The process id keeps test processes running side by side off each other's files. Within one
// process, the name alone has to tell files apart.
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("tarn_input_") + std::to_string(::getpid()) + name)).string();
}
}  // namespace

TEST(ScriptedInput, DragMovesInEqualStepsThenLifts) {
    Runtime rt;
    rt.StepFrames(3);  // frames count from the script's start, not from the runtime's
    auto script = ScriptedInput::Create();
    // The press takes frame 1, the four moves take frames 2 to 5 and the lift takes frame 6. Each
    // move covers (300 - 100) / 4 = 50 by (200 - 100) / 4 = 25.
    script->Drag(1, {100, 100}, {300, 200}, 4);
    script->Start();

    rt.Step(1 / 60.f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 100));
    for (int i = 1; i <= 4; ++i) {
        rt.Step(1 / 60.f);
        Touch t = Input::GetTouch(0);
        EXPECT_EQ(t.phase, TouchPhase::Moved) << i;
        EXPECT_EQ(t.deltaPosition, Vector2(50, 25)) << i;
    }
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(300, 200));
    rt.Step(1 / 60.f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(script->Finished());
    // The lifted touch is still listed in the frame that reports Ended, and leaves the list one
    // frame later.
    rt.Step(1 / 60.f);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST(ScriptedInput, FileFormGivesTheSameFramesAsTheBuilder) {
    // The first two steps are out of order on purpose: the lift at frame 6 stands before the press
    // at frame 1, so steps must be played by frame and not by position. The drag from frame 8
    // moves in frames 9 to 11 and stays down, which leaves frame 12 free for the separate lift at
    // (31, 31).
    const char* json = R"([
        {"frame": 6, "up": true},
        {"frame": 1, "down": [10, 20]},
        {"frame": 3, "move": [40, 20]},
        {"frame": 8, "drag": {"from": [0, 0], "to": [30, 30], "frames": 3, "release": false}},
        {"frame": 12, "up": [31, 31]},
        {"frame": 14, "tap": [5, 5], "finger": 2},
        {"frame": 14, "key": "Escape"},
        {"frame": 15, "text": "ok"}
    ])";
    // Plays a script in a Runtime of its own, so nothing carries over between runs. The two steps
    // before the start would show up as an offset if script frames were counted from the Runtime's
    // first frame.
    auto run = [](std::shared_ptr<ScriptedInput> script, bool viaStart) {
        Runtime rt;
        rt.StepFrames(2);
        if (viaStart) script->Start();
        else Input::AddSource(script);  // starts on its own with the next frame
        std::vector<FrameSnapshot> frames;
        // Eighteen frames reach past the last step at frame 15, so a touch or key that lingered in
        // only one of the forms would be noticed.
        for (int i = 0; i < 18; ++i) {
            rt.Step(1 / 60.f);
            frames.push_back(Snap());
        }
        return frames;
    };
    std::string error;
    auto parsed = ScriptedInput::Parse(json, error);
    ASSERT_TRUE(parsed) << error;
    auto built = ScriptedInput::Create();
    // The trailing false keeps the finger down as "release" does in the text form.
    built->Down(1, {10, 20}).Move(3, {40, 20}).Up(6).Drag(8, {0, 0}, {30, 30}, 3, 0, false).UpAt(12, {31, 31});
    built->Tap(14, {5, 5}, 2).Key(14, KeyCode::Escape).Text(15, "ok");
    auto a = run(parsed, true), b = run(built, false);
    EXPECT_EQ(a, b);
    // Index 5 is script frame 6. The lift there gives no position, so it must keep (40, 20) from
    // the move at frame 3.
    EXPECT_EQ(a[5].touches.at(0).position, Vector2(40, 20));  // lifted where it was
    EXPECT_TRUE(a[13].escape);
    EXPECT_EQ(a[14].text, "ok");
}

TEST(ScriptedInput, BadScriptsAreRefusedWithTheStep) {
    // Each script is paired with a fragment its error must contain. The drag of 2147483647 frames
    // still fits an int, so it is the limit of 1000000 that has to refuse it, not the number
    // conversion.
    struct Case {
        const char* json;
        const char* says;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"frame": 1})", "array"},
        {R"([{"down": [1, 2]}])", "step 0: \"frame\""},
        {R"([{"frame": -1, "down": [1, 2]}])", "\"frame\""},
        {R"([{"frame": 1, "down": [1, 2]}, {"frame": 2}])", "step 1: a step needs an action"},
        {R"([{"frame": 1, "down": [1, 2], "move": [3, 4]}])", "one action"},
        {R"([{"frame": 1, "down": [1]}])", "[x, y]"},
        {R"([{"frame": 1, "down": ["a", 2]}])", "[x, y]"},
        {R"([{"frame": 1, "drag": {"from": [0, 0], "to": [1, 1], "frames": 0}}])", "frames"},
        {R"([{"frame": 1, "drag": {"from": [0, 0], "to": [1, 1], "frames": 2147483647}}])", "\"frames\" from 1 to 1000000"},
        {R"([{"frame": 1, "key": "Hyper"}])", "unknown key"},
        {R"([{"frame": 1, "up": false}])", "needs true"},
        {R"([{"frame": 1, "finger": "x", "tap": [0, 0]}])", "finger"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ScriptedInput::Parse(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.json << " -> " << error;
    }
    std::string error;
    // An error about opening a file has to name its path, since there is no step to point at.
    EXPECT_FALSE(ScriptedInput::LoadFile("/nonexistent/touch.json", error));
    EXPECT_NE(error.find("/nonexistent/touch.json"), std::string::npos);
}

TEST(InputRecording, ReplayGivesBackEveryFramesTouchesAndTimeStep) {
    const std::string path = TempPath("_record.jsonl");
    std::vector<FrameSnapshot> recorded;
    {
        Runtime rt;
        auto script = ScriptedInput::Create();
        // Overlaps several kinds of input: the drag presses at frame 2 and lifts at frame 8, then
        // a tap and a key share frame 12. The text is made of non-ASCII bytes, which must survive
        // being written to the file and read back.
        script->Drag(2, {640, 360}, {700, 420}, 5).Tap(12, {10, 10}, 1).Key(12, KeyCode::Escape).Text(13, "\xE3\x81\x82");
        // A press and release in one frame, straight from the platform: applied over two frames.
        Input::Submit(InputEvents::MouseDown({1, 2}, 1));
        // Both mouse events are already waiting when the recorder starts. They take effect in the
        // recorded frames, so the recorder has to catch them or the replay would lack the click.
        Input::Submit(InputEvents::MouseUp({1, 2}, 1));
        std::string error;
        auto recorder = InputRecorder::Start(path, error);
        ASSERT_TRUE(recorder) << error;
        script->Start();
        // Uneven steps show that the time step is stored per frame. Values such as 0.0123f have no
        // exact binary form, so the file needs enough digits to give back the very same float.
        const float steps[] = {1 / 60.f, 1 / 30.f, 0.0123f, 1 / 144.f};
        for (int i = 0; i < 20; ++i) {
            // Before the tenth step a touch goes down and up with no step between, so the replay
            // must reproduce how the engine spreads the pair over frames.
            if (i == 9) {
                Input::Submit(InputEvents::TouchDown(55, {3.25f, 4.5f}));
                Input::Submit(InputEvents::TouchUp(55, {3.25f, 4.5f}));
            }
            rt.Step(steps[i % 4]);
            recorded.push_back(Snap());
        }
        EXPECT_EQ(recorder->framesWritten(), 20);
    }
    // The recorder and its Runtime ended with the block above, so the replay reads a finished file
    // and starts from fresh input state.
    std::vector<FrameSnapshot> replayed;
    {
        Runtime rt;
        std::string error;
        auto replay = InputReplay::Load(path, error);
        ASSERT_TRUE(replay) << error;
        EXPECT_EQ(replay->frameCount(), 20);
        replay->Start();
        // The time step is fetched before each step because the Runtime needs it to advance. The
        // loop ends when the recording has no frame left, so the later comparison also checks the
        // number of frames.
        while (auto dt = replay->NextDeltaTime()) {
            rt.Step(*dt);
            replayed.push_back(Snap());
        }
        EXPECT_TRUE(replay->Finished());
    }
    EXPECT_EQ(replayed, recorded);
    std::remove(path.c_str());
}

TEST(InputRecording, BrokenRecordingsAreRefusedWithTheLine) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "empty"},
        {"{\"format\":\"other\"}\n", "line 1: not an input recording"},
        {"{\"format\":\"tarn-input\",\"version\":9}\n", "version"},
        {"{\"format\":\"tarn-input\",\"version\":1}\n{\"f\":2,\"dt\":0.1,\"e\":[]}\n", "line 2: expected frame 1"},
        {"{\"format\":\"tarn-input\",\"version\":1}\n{\"f\":1,\"dt\":-1,\"e\":[]}\n", "dt"},
        {"{\"format\":\"tarn-input\",\"version\":1}\n{\"f\":1,\"dt\":0.1,\"e\":[{\"t\":\"pointer\",\"k\":\"down\","
         "\"src\":\"pen\",\"id\":0,\"p\":[0,0]}]}\n",
         "source"},
        {"{\"format\":\"tarn-input\",\"version\":1}\n{\"f\":1,\"dt\":0.1,\"e\":[{\"t\":\"key\",\"down\":\"yes\"}]}\n", "down"},
        {"{\"format\":\"tarn-input\",\"version\":1}\nnot json\n", "line 2"},
        // Numbers out of range are refused rather than converted (undefined for int and float).
        {"{\"format\":\"tarn-input\",\"version\":1,\"screen\":[1279,7e20]}\n", "line 1: \"screen\""},
        {"{\"format\":\"tarn-input\",\"version\":1,\"screen\":[-5,720]}\n", "line 1: \"screen\""},
        {"{\"format\":\"tarn-input\",\"version\":1,\"screen\":[1280.5,720]}\n", "line 1: \"screen\""},
        {"{\"format\":\"tarn-input\",\"version\":1e300}\n", "line 1: unsupported recording version"},
        {"{\"format\":\"tarn-input\",\"version\":18446744073709551615}\n", "line 1: unsupported recording version"},
        {"{\"format\":7,\"version\":1}\n", "line 1: not an input recording"},
        {"{\"format\":\"tarn-input\",\"version\":1}\n{\"f\":1.0e30,\"dt\":0.1}\n", "line 2: expected frame 1"},
        {"{\"format\":\"tarn-input\",\"version\":1}\n{\"f\":18446744073709551615,\"dt\":0.1}\n", "line 2: expected frame 1"},
        {"{\"format\":\"tarn-input\",\"version\":1}\n{\"f\":1,\"dt\":1e300}\n", "line 2: \"dt\""},
        {"{\"format\":\"tarn-input\",\"version\":1}\n{\"f\":1,\"dt\":0.1,\"e\":[{\"t\":\"pointer\",\"k\":\"down\","
         "\"src\":\"touch\",\"id\":0,\"p\":[1e300,0]}]}\n",
         "line 2: a pointer event needs"},
        {"{\"format\":\"tarn-input\",\"version\":1}\n{\"f\":1,\"dt\":0.1,\"e\":[{\"t\":\"wheel\",\"d\":[0,-1e39]}]}\n",
         "line 2: a wheel event needs"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputReplay::Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
    }
    // Touches per frame are capped like a touch script's fingers.
    auto downs = [](int n) {
        // Builds a valid header and a single frame in which n touches begin, with ids 0 to n - 1
        // so that no press repeats a finger.
        std::string t = "{\"format\":\"tarn-input\",\"version\":1}\n{\"f\":1,\"dt\":0.1,\"e\":[";
        for (int i = 0; i < n; ++i)
            t += (i ? "," : "") + std::string("{\"t\":\"pointer\",\"k\":\"down\",\"src\":\"touch\",\"id\":") + std::to_string(i) +
                 ",\"p\":[1,1]}";
        return t + "]}\n";
    };
    std::string error;
    // Tests both sides of the limit: 1000 touches are accepted, one more is refused.
    EXPECT_TRUE(InputReplay::Parse(downs(1000), error)) << error;
    EXPECT_FALSE(InputReplay::Parse(downs(1001), error));
    EXPECT_NE(error.find("line 2: more than 1000 touches begin in one frame"), std::string::npos) << error;

    Runtime rt;
    // A recording that cannot be opened must fail at the start with a reason, rather than later
    // while frames are being written.
    EXPECT_FALSE(InputRecorder::Start("/nonexistent/dir/rec.jsonl", error));
    EXPECT_FALSE(error.empty());
}
