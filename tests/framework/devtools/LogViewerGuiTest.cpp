/*
 * Drives the log viewer as a user would, with scripted drags and taps, and checks both its state
 * and the vertices its ImGui window draws. A script takes effect only while the runtime steps
 * frames, so each gesture is followed by enough steps before anything is read. The second test
 * checks that a string looked up by name in the text table reaches a UI label.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include <memory>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/ScriptedInput.h"
#include "tarn/engine/ui/ImGuiLayer.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/framework/core/LogViewer.h"
#include "tarn/framework/core/QVDebug.h"
#include "tarn/framework/core/TextHelper.h"
#include "tarn/framework/core/TextManager.h"
#include "tarn/framework/devtools/Register.h"

using namespace Engine;
using QV::LogViewer;
using QV::QVDebug;

namespace {

constexpr int kWidth = 800, kHeight = 600;

// Screen point (bottom-left origin) of a GUI point (top-left origin).
Vector2 At(float x, float y) { return {x, kHeight - y}; }

class LogViewerGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt.StartFirstScene("Test");
        Screen::SetPlatformSize(kWidth, kHeight);
        auto basic = std::make_shared<QV::BasicConfig>();
        basic->SetIsDebugMode(true);
        QV::BasicConfig::SetInstance(basic);
        QV::RegisterDevtoolsComponents();
        QV::InstallDevtools(rt);
    }

    // The script taps at its frame 1; the other steps leave time for the viewer to react and
    // redraw before the caller looks.
    void Tap(Vector2 at) {
        auto script = ScriptedInput::Create();
        script->Tap(1, at);
        script->Start();
        rt.StepFrames(4);
    }

    // Counts the vertices of opaque pure red in the current draw data. ImGui draws a visible glyph
    // as a quad of four vertices, so the four letters of "boom" give at least 16.
    static int RedVertices() {
        int red = 0;
        for (const UI::UiVertex& v : UI::ImGuiLayer::Get().drawData().vertices) red += v.color == IM_COL32(255, 0, 0, 255);
        return red;
    }

    Runtime rt;
};

}  // namespace

TEST_F(LogViewerGuiTest, SwipeOpensTheViewerWhichListsShowsResetsAndCloses) {
    QVDebug::Log("plain line");
    QVDebug::LogError("boom");
    QVDebug net("Net", true);
    net.AddLog("net line");
    // Built without the second argument, so it stays out of the viewer's list, which has two
    // entries below.
    QVDebug hidden("Hidden");
    rt.StepFrames(2);
    LogViewer* viewer = LogViewer::Instance();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(UI::ImGuiLayer::Find(), nullptr) << "no GUI until the viewer first opens";

    auto swipe = ScriptedInput::Create();
    // Starts at x = 50, near enough to the left edge to open the viewer; the same drag from x =
    // 150 at the end of the test does not.
    swipe->Drag(1, At(50, 300), At(kWidth - 50, 300), 10);
    swipe->Start();
    rt.StepFrames(14);
    ASSERT_TRUE(viewer->IsShowLog());
    ASSERT_NE(UI::ImGuiLayer::Find(), nullptr);
    EXPECT_TRUE(UI::ImGuiLayer::Get().IsOverWindow(kWidth / 2.f, kHeight / 2.f)) << "the viewer covers the screen";
    EXPECT_EQ(viewer->ShowLog(), &QVDebug::BasicLogObject());
    EXPECT_GE(RedVertices(), 4 * 4) << "\"boom\" drawn in its colour tag's red";

    // The list holds the shared log and "Net" as 150 x 80 buttons, one under the other.
    ASSERT_EQ(viewer->DebugList().size(), 2u);
    // y = 130 falls in the second button, which spans 80 to 160; y = 40 further down is the middle
    // of the first.
    Tap(At(75, 80 + 50));
    EXPECT_EQ(viewer->ShowLog(), &net);
    EXPECT_EQ(RedVertices(), 0) << "the Net log has no coloured line";
    Tap(At(75, 40));
    EXPECT_EQ(viewer->ShowLog(), &QVDebug::BasicLogObject());

    // "Reset" sits at (width - 80, height - 80), 78 x 38: it empties every listed log.
    Tap(At(kWidth - 80 + 39, kHeight - 80 + 19));
    EXPECT_TRUE(QVDebug::BasicLogObject().Logs().empty());
    EXPECT_TRUE(net.Logs().empty());
    EXPECT_EQ(viewer->DebugList().size(), 2u) << "emptied, still listed";
    EXPECT_TRUE(viewer->IsShowLog());

    // "Close" sits at (width - 80, height - 40).
    Tap(At(kWidth - 80 + 39, kHeight - 40 + 19));
    EXPECT_FALSE(viewer->IsShowLog());
    EXPECT_FALSE(UI::ImGuiLayer::Get().IsOverWindow(kWidth / 2.f, kHeight / 2.f));

    // A press that starts away from the left edge opens nothing.
    auto late = ScriptedInput::Create();
    late->Drag(1, At(150, 300), At(kWidth - 50, 300), 10);
    late->Start();
    rt.StepFrames(14);
    EXPECT_FALSE(viewer->IsShowLog());
}

TEST_F(LogViewerGuiTest, TextHelperFillsTheUiTextOfItsObject) {
    auto list = std::make_shared<QV::Text::TextList>();
    list->textList = {"first", "タップしてスタート"};
    // The name maps to index 1 of textList, counted from 0, so the label must show the second
    // string.
    list->indexer = {{"TapToStart", 1}};
    QV::Text::TextManager::SetTextData(list);
    auto* go = GameObject::Create("Label");
    auto* label = go->AddComponent<UI::Text>();
    go->AddComponent<QV::Text::TextHelper>()->SetTextName("TapToStart");
    rt.StepFrames(2);
    EXPECT_EQ(label->text(), "タップしてスタート");
}
