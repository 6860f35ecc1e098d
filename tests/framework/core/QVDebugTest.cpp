/*
 * Checks the debug log and its on-screen viewer. The static calls write to one shared basic log,
 * other log objects keep their own lines and keys, and nothing is kept unless the config is in
 * debug mode. A log built with true as its second argument joins the viewer's list beside the
 * basic log. The gesture tests feed pointer events to the viewer one frame at a time.
 */
#include <gtest/gtest.h>

#include "tarn/engine/input/Input.h"
#include "tarn/framework/core/LogViewer.h"
#include "tarn/framework/core/QVDebug.h"
#include "tarn/tests/framework/core/SaveTestSupport.h"

using QV::LogViewer;
using QV::QVDebug;

namespace {

// Logged through its ToString, so that LogError(Point{1, 2}) gives the text (1, 2).
struct Point {
    int x, y;
    std::string ToString() const { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }
};

// Has to match the 57-character rule that Output writes before the keys and before the lines.
const std::string kRule(57, '=');

TEST(QVDebug, KeepsNothingAndMakesNoViewerOutsideDebugMode) {
    TestSave::SaveFixture fx;
    fx.config().SetIsDebugMode(false);
    QVDebug::Log("line");
    QVDebug::LogWarningFormat("{0}", 1);
    QVDebug::LogKey("key", 2);
    QVDebug::BasicLogObject().AddLine();
    QVDebug own("own", true);
    own.AddLog("x");
    own.AddKey("k", "v");
    EXPECT_TRUE(QVDebug::BasicLogObject().Logs().empty());
    EXPECT_TRUE(QVDebug::BasicLogObject().Keys().empty());
    EXPECT_TRUE(own.Logs().empty());
    // The log above asked for the viewer with true, yet none is made outside debug mode.
    EXPECT_EQ(LogViewer::Instance(), nullptr);
}

TEST(QVDebug, DecoratesFormatsAndOutputs) {
    TestSave::SaveFixture fx;
    fx.config().SetIsDebugMode(true);
    QVDebug::Log(42);
    QVDebug::LogWarning("careful");
    QVDebug::LogError(Point{1, 2});
    // Two arguments cover {0} and {1}. A place without an argument stays in the text instead of
    // failing, and doubled braces come out single.
    QVDebug::LogFormat("{0} of {1}, {{literal}}, {2} stays", 3, "five");
    QVDebug::LogErrorFormat("failed: {0}", 2.5);
    QVDebug::BasicLogObject().AddLine();
    QVDebug::LogKey("uid", "first");
    QVDebug::LogKey("sid", 7);
    // Setting a key again replaces its value but keeps its place, so uid still comes before sid in
    // the output.
    QVDebug::LogKey("uid", "second");

    const std::string lines = "42\n<color=yellow>careful</color>\n<color=red>(1, 2)</color>\n"
                              "3 of five, {literal}, {2} stays\n<color=red>failed: 2.5</color>\n" +
                              std::string(57, '-');
    EXPECT_EQ(QVDebug::BasicLogObject().LogString(), lines);
    EXPECT_EQ(QVDebug::BasicLogObject().Output(),
              "LogName: BasicLog\n" + kRule + "\nuid: second\nsid: 7\n" + kRule + "\n" + lines);

    QVDebug keysOnly("keys");
    keysOnly.AddKey("a", 1);
    // Each part brings its own rule in front, so keys without lines give one rule, and an empty
    // log gives the name line alone.
    EXPECT_EQ(keysOnly.Output(), "LogName: keys\n" + kRule + "\na: 1\n");
    QVDebug empty("empty");
    EXPECT_EQ(empty.Output(), "LogName: empty\n");

    QVDebug::BasicLogObject().Clear();
    // Clear drops the keys as well as the lines.
    EXPECT_EQ(QVDebug::BasicLogObject().Output(), "LogName: BasicLog\n");
}

TEST(LogViewer, ListsTheLogsThatAskForIt) {
    TestSave::SaveFixture fx;
    fx.config().SetIsDebugMode(true);
    QVDebug& basic = QVDebug::BasicLogObject();
    LogViewer* viewer = LogViewer::Instance();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->ShowLog(), &basic);

    QVDebug network("command log");  // not shown
    // Held by pointer so that the test can end this log while the viewer still has it selected.
    auto shown = std::make_unique<QVDebug>("shown", true);
    ASSERT_EQ(viewer->DebugList().size(), 2u);
    EXPECT_EQ(viewer->DebugList()[1], shown.get());
    EXPECT_EQ(viewer->ShowLog(), &basic);

    shown->AddLog("a");
    basic.AddLog("b");
    viewer->ResetLogs();
    EXPECT_TRUE(shown->Logs().empty());
    EXPECT_TRUE(basic.Logs().empty());
    EXPECT_EQ(viewer->DebugList().size(), 2u);

    viewer->SelectLog(shown.get());
    shown.reset();  // a log that ends leaves the list
    EXPECT_EQ(viewer->DebugList().size(), 1u);
    // The selection goes with the log, since it would otherwise point at a destroyed object. It
    // does not fall back to the basic log.
    EXPECT_EQ(viewer->ShowLog(), nullptr);
}

class Gesture : public ::testing::Test {
protected:
    TestSave::SaveFixture fx;
    LogViewer* viewer = nullptr;
    void SetUp() override {
        fx.config().SetIsDebugMode(true);
        QVDebug::BasicLogObject();
        viewer = LogViewer::Instance();
        ASSERT_NE(viewer, nullptr);
        Engine::Runtime::Current().Step(1 / 60.f);
    }
    // Submits one event and runs one frame, so the viewer handles each press, move and release
    // before the next one arrives.
    void Frame(Engine::InputEvent e) {
        Engine::Input::Submit(e);
        Engine::Runtime::Current().Step(1 / 60.f);
    }
};

TEST_F(Gesture, SwipeFromTheLeftEdgeToTheRightEdgeOpens) {
    const float w = static_cast<float>(Engine::Screen::width());
    using namespace Engine::InputEvents;
    // A press at x = 50 counts as the left edge, while 150 in the next test does not. The swipe
    // then has to come close to the right edge: half the width is not enough, w - 50 is.
    Frame(MouseDown({50, 300}));
    EXPECT_TRUE(viewer->IsLeftOver());
    Frame(MouseMove({w / 2, 300}));
    EXPECT_FALSE(viewer->IsShowLog());
    Frame(MouseMove({w - 50, 300}));
    EXPECT_TRUE(viewer->IsShowLog());
    Frame(MouseUp({w - 50, 300}));
    EXPECT_TRUE(viewer->IsShowLog());  // stays open until closed
    viewer->Close();
    EXPECT_FALSE(viewer->IsShowLog());
    EXPECT_FALSE(viewer->IsLeftOver());
}

TEST_F(Gesture, PressAwayFromTheEdgeOrReleasedEarlyDoesNotOpen) {
    const float w = static_cast<float>(Engine::Screen::width());
    using namespace Engine::InputEvents;
    Frame(MouseDown({150, 300}));
    Frame(MouseMove({w - 50, 300}));
    EXPECT_FALSE(viewer->IsShowLog());
    Frame(MouseUp({w - 50, 300}));

    Frame(MouseDown({50, 300}));
    Frame(MouseUp({60, 300}));
    EXPECT_FALSE(viewer->IsLeftOver());
    // The release at 60 ended the first swipe, so a new press at the right edge must not complete
    // it.
    Frame(MouseDown({w - 50, 300}));
    EXPECT_FALSE(viewer->IsShowLog());
}

TEST(LogViewer, LayoutFollowsTheScreen) {
    auto l = LogViewer::LayoutFor(1280, 720);
    EXPECT_EQ(l.screen, (Engine::Rect{0, 0, 1280, 720}));
    EXPECT_EQ(l.listButton, (Engine::Vector2{150, 80}));
    EXPECT_EQ(l.textWidth, 1140.f);
    // Both buttons start 80 from the right edge, and 80 and 40 above the bottom. At 38 high, the
    // upper one ends at 678, 2 short of the lower one.
    EXPECT_EQ(l.resetButton, (Engine::Rect{1200, 640, 78, 38}));
    EXPECT_EQ(l.closeButton, (Engine::Rect{1200, 680, 78, 38}));
}

}  // namespace
