/*
 * Drives the debug console the way a player would: it taps the rectangles the console last drew,
 * runs some frames and then reads the container's fields. Probe offers its fields as options whose
 * closures the console calls to read, set or invoke them. Other tests check which log lines the
 * console collects at each level and, on a rendered picture, that an error line comes out red. The
 * setup starts a scene and installs the content before Init is called.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/content/Content.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/ScriptedInput.h"
#include "tarn/engine/ui/ImGuiLayer.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/render/Graphics.h"
#include "tarn/engine/render/RenderSystem.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/framework/core/QVDebug.h"
#include "tarn/framework/devtools/DebugConsole.h"

using namespace Engine;
using QV::DebugConsole;
using QV::DebugOption;

namespace {

constexpr int kWidth = 800, kHeight = 600;

// A container with one entry of each kind; `speed` can also change behind the console's back.
class Probe final : public QV::IDebugOptionContainer {
public:
    double speed = 1;
    bool loud = false;
    int actions = 0;

    void SetSpeedQuietly(double v) { speed = v; }
    void SetSpeedAndTell(double v) {
        speed = v;
        // The notice carries the option's name, not its displayName, so this string has to match
        // the one set in Options.
        OnPropertyChanged("Speed");
    }

    std::vector<DebugOption> Options() override {
        DebugOption n;
        n.name = "Speed";
        n.displayName = "速さ";
        n.category = "General";
        n.kind = DebugOption::Kind::Number;
        n.min = 0;
        n.max = 4;
        n.step = 0.5;
        // The closures hold this, so they may run only while the container lives; the test hands
        // it over as a shared_ptr.
        n.getNumber = [this] { return speed; };
        n.setNumber = [this](double v) { speed = v; };
        DebugOption t;
        t.name = "Loud";
        t.displayName = "Loud";
        t.category = "Debug";
        t.kind = DebugOption::Kind::Toggle;
        t.getToggle = [this] { return loud; };
        t.setToggle = [this](bool v) { loud = v; };
        DebugOption a;
        a.name = "Act";
        a.displayName = "実行";
        a.category = "General";
        // Kind stays at its default and only invoke is given, so a tap runs the action and there
        // is no value to read or set.
        a.invoke = [this] { ++actions; };
        return {n, t, a};
    }
};

Vector2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

class DebugConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt.StartFirstScene("Test");
        Content::Install(rt, std::string(TARN_SOURCE_DIR) + "/content");
        Screen::SetPlatformSize(kWidth, kHeight);
    }
    void Tap(Vector2 at) {
        auto script = ScriptedInput::Create();
        script->Tap(1, at);
        script->Start();
        // Several frames let the scripted press and release play out, and the console react,
        // before the caller checks the result.
        rt.StepFrames(3);
    }
    void TapEntry(const std::string& name, DebugConsole::Part part = DebugConsole::Part::Control) {
        auto rect = DebugConsole::EntryRect(name, part);
        // The rectangle comes from drawing, so the panel has to be open and drawn first. A failed
        // ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(rect) << name << " was not drawn";
        Tap(Centre(*rect));
    }
    Runtime rt;
};

}  // namespace

TEST_F(DebugConsoleTest, TriggerOpensAPanelThatListsAndDrivesTheEntries) {
    DebugConsole::Init();
    // Init and AddOptionContainer are each called twice to show that a repeat adds nothing.
    DebugConsole::Init();
    auto probe = std::make_shared<Probe>();
    DebugConsole::AddOptionContainer(probe);
    DebugConsole::AddOptionContainer(probe);
    ASSERT_EQ(DebugConsole::Entries().size(), 3u) << "a container is listed once";

    GameObject* root = rt.Find(DebugConsole::RootObjectName);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->transform()->childCount(), 1) << "only the trigger until the panel first opens";
    // Opening the panel is what brings the ImGui layer into being; the trigger does without it.
    EXPECT_EQ(UI::ImGuiLayer::Find(), nullptr);
    rt.Step(1.f / 60);

    // The trigger sits in the middle of the left edge.
    Tap({32, kHeight / 2.f});
    ASSERT_TRUE(DebugConsole::IsPanelShown());
    EXPECT_EQ(root->transform()->childCount(), 2);
    ASSERT_TRUE(DebugConsole::EntryRect("Act"));
    ASSERT_TRUE(DebugConsole::EntryRect("Loud"));

    TapEntry("Act");
    EXPECT_EQ(probe->actions, 1);
    TapEntry("Loud");
    EXPECT_TRUE(probe->loud);

    // Numbers step within their range.
    TapEntry("Speed", DebugConsole::Part::Increase);
    EXPECT_DOUBLE_EQ(probe->speed, 1.5);
    // From 1.5, five steps of 0.5 reach the maximum of 4 and the other three must change nothing.
    for (int i = 0; i < 8; ++i) TapEntry("Speed", DebugConsole::Part::Increase);
    EXPECT_DOUBLE_EQ(probe->speed, 4);
    // Eight steps lead from 4 down to 0, and the ninth must not go below the minimum.
    for (int i = 0; i < 9; ++i) TapEntry("Speed", DebugConsole::Part::Decrease);
    EXPECT_DOUBLE_EQ(probe->speed, 0);

    // A change the container reports is what the panel steps from next; an unreported one is not.
    probe->SetSpeedQuietly(3);
    TapEntry("Speed", DebugConsole::Part::Increase);
    // The step starts from the panel's own 0 and not from the field's 3, so 0 + 0.5 is written
    // over the quiet change.
    EXPECT_DOUBLE_EQ(probe->speed, 0.5) << "the panel still showed 0";
    probe->SetSpeedAndTell(3);
    TapEntry("Speed", DebugConsole::Part::Increase);
    // The notice made the panel read the field again, so this step starts from 3.
    EXPECT_DOUBLE_EQ(probe->speed, 3.5);

    DebugConsole::HidePanel();
    rt.Step(1.f / 60);
    EXPECT_FALSE(DebugConsole::IsPanelShown());
    EXPECT_FALSE(DebugConsole::EntryRect("Act"));
    // A hidden panel must not go on claiming the pointer from whatever lies beneath it.
    EXPECT_FALSE(UI::ImGuiLayer::Get().IsOverWindow(100, kHeight - 100.f));
    int before = probe->actions;
    Tap({200, kHeight - 200.f});
    EXPECT_EQ(probe->actions, before);
}

// The console's log page: the engine's and the framework's lines together, newest last, filtered
// by level.
TEST_F(DebugConsoleTest, LogPageHoldsEngineAndFrameworkLinesNewestLast) {
    auto basic = std::make_shared<QV::BasicConfig>();
    basic->SetIsDebugMode(true);  // the framework log keeps lines in debug mode only
    QV::BasicConfig::SetInstance(basic);
    // Turns off console output only: the lines below still have to reach the debug console's own
    // list.
    Log::SetConsoleLevel(LogLevel::None);
    Log::Info("before the console: not listed");
    // Collecting begins here, so lines logged earlier are missing from every list below.
    DebugConsole::Init();
    Log::Debug("engine detail");
    QV::QVDebug::Log("framework line");
    Log::Warning("engine warning");
    QV::QVDebug::LogError("framework error");
    Log::Error("engine error");

    struct Case {
        LogLevel atLeast;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {LogLevel::Debug, {"engine detail", "framework line", "engine warning", "framework error", "engine error"}},
        {LogLevel::Info, {"framework line", "engine warning", "framework error", "engine error"}},
        {LogLevel::Warning, {"engine warning", "framework error", "engine error"}},
        {LogLevel::Error, {"framework error", "engine error"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Log::LevelName(c.atLeast));
        std::vector<std::string> texts;
        // LogLines returns lines at the given level or above, in the order they were logged,
        // whichever log they came from.
        for (const auto& line : DebugConsole::LogLines(c.atLeast)) texts.push_back(line.text);
        EXPECT_EQ(texts, c.texts);
    }
    auto all = DebugConsole::LogLines(LogLevel::Debug);
    ASSERT_EQ(all.size(), 5u);
    // Framework lines carry the name of their log as source, engine lines the word Engine.
    EXPECT_EQ(all[1].source, "BasicLog");
    // The markup is taken out as well: the lists above expect the bare text, without colour tags.
    EXPECT_EQ(all[3].level, LogLevel::Error) << "the framework's error markup gives the level";
    EXPECT_EQ(all[4].source, "Engine");

    // The page draws with every filter.
    DebugConsole::ShowPanel();
    DebugConsole::ShowPage(DebugConsole::Page::Log);
    for (const auto& c : cases) {
        DebugConsole::SetLogFilter(c.atLeast);
        rt.StepFrames(2);
    }
    // Puts the console level back and removes the config, so that later tests do not run in this
    // test's debug mode.
    Log::SetConsoleLevel(LogLevel::Info);
    QV::BasicConfig::SetInstance(nullptr);
}

// The log page as the developer sees it, upright and sideways: the error line in red.
TEST(DebugConsolePicture, LogPageDrawsInBothOrientations) {
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1280, 720}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        // Each size gets its own runtime, and with it a console that starts empty. The surface is
        // declared later and so ends before the runtime it was opened on.
        Runtime rt;
        std::string error;
        auto surface = Graphics::OpenOffscreen(rt, {w, h, 4}, error);
        ASSERT_TRUE(surface) << error;
        rt.StartFirstScene("Test");
        Content::Install(rt, std::string(TARN_SOURCE_DIR) + "/content");
        Log::SetConsoleLevel(LogLevel::None);
        DebugConsole::Init();
        // These lines come before the warning and the error, so the page has to have its newest
        // lines in view for the red to be found.
        for (int i = 0; i < 30; ++i) Log::Info(fmt::format("stage {} set up", i));
        Log::Warning("a warning line");
        Log::Error("an error line that stands out");
        DebugConsole::ShowPanel();
        DebugConsole::ShowPage(DebugConsole::Page::Log);
        rt.StepFrames(4);
        Image img = rt.Service<RenderSystem>().ReadPixels();
        ASSERT_TRUE(img.WritePng(std::string(TARN_BINARY_DIR) + "/debug-console-log-" + std::to_string(w) + "x" +
                                 std::to_string(h) + ".png"));
        int red = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                Color32 c = img.At(x, y);
                // Adds 1 for each pixel that is strongly red and weak in the other two. White text
                // fails on green and blue, and a dark background fails on red.
                red += c.r > 200 && c.g < 150 && c.b < 150;
            }
        // A few stray pixels are not enough; the count has to be that of a drawn line of text.
        EXPECT_GT(red, 30) << "the error line is drawn in red";
        Log::SetConsoleLevel(LogLevel::Info);
    }
}
