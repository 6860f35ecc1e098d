#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/ImGuiLayer.h"
#include "engine/ui/RectTransform.h"
#include "framework/devtools/DebugConsole.h"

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
        rt.StepFrames(3);
    }
    void TapEntry(const std::string& name, DebugConsole::Part part = DebugConsole::Part::Control) {
        auto rect = DebugConsole::EntryRect(name, part);
        ASSERT_TRUE(rect) << name << " was not drawn";
        Tap(Centre(*rect));
    }
    Runtime rt;
};

}  // namespace

TEST_F(DebugConsoleTest, TriggerOpensAPanelThatListsAndDrivesTheEntries) {
    DebugConsole::Init();
    DebugConsole::Init();
    auto probe = std::make_shared<Probe>();
    DebugConsole::AddOptionContainer(probe);
    DebugConsole::AddOptionContainer(probe);
    ASSERT_EQ(DebugConsole::Entries().size(), 3u) << "a container is listed once";

    GameObject* root = rt.Find(DebugConsole::RootObjectName);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->transform()->childCount(), 1) << "only the trigger until the panel first opens";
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
    for (int i = 0; i < 8; ++i) TapEntry("Speed", DebugConsole::Part::Increase);
    EXPECT_DOUBLE_EQ(probe->speed, 4);
    for (int i = 0; i < 9; ++i) TapEntry("Speed", DebugConsole::Part::Decrease);
    EXPECT_DOUBLE_EQ(probe->speed, 0);

    // A change the container reports is what the panel steps from next; an unreported one is not.
    probe->SetSpeedQuietly(3);
    TapEntry("Speed", DebugConsole::Part::Increase);
    EXPECT_DOUBLE_EQ(probe->speed, 0.5) << "the panel still showed 0";
    probe->SetSpeedAndTell(3);
    TapEntry("Speed", DebugConsole::Part::Increase);
    EXPECT_DOUBLE_EQ(probe->speed, 3.5);

    DebugConsole::HidePanel();
    rt.Step(1.f / 60);
    EXPECT_FALSE(DebugConsole::IsPanelShown());
    EXPECT_FALSE(DebugConsole::EntryRect("Act"));
    EXPECT_FALSE(UI::ImGuiLayer::Get().IsOverWindow(100, kHeight - 100.f));
    int before = probe->actions;
    Tap({200, kHeight - 200.f});
    EXPECT_EQ(probe->actions, before);
}
