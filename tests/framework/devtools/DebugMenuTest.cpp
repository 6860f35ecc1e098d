#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/ScriptedInput.h"
#include "tarn/engine/render/Register.h"
#include "tarn/engine/ui/Register.h"
#include "tarn/framework/devtools/DebugMenuBase.h"
#include "tarn/framework/devtools/Register.h"

using namespace Engine;
using namespace QV;

namespace {

constexpr float kFrame = 1.f / 60;

// A value behind a getter and a setter, with every write kept. The state is shared with the
// row, which still writes through the setter when the menu ends after the test body.
template <class T>
struct Tuned {
    struct State {
        T value;
        std::vector<T> writes;
    };
    std::shared_ptr<State> s;
    explicit Tuned(T v) : s(std::make_shared<State>(State{v, {}})) {}
    State* operator->() const { return s.get(); }
    std::function<T()> Get() const {
        return [s = s] { return s->value; };
    }
    std::function<void(T)> Set() const {
        return [s = s](T v) {
            s->value = v;
            s->writes.push_back(v);
        };
    }
};

class DebugMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderComponents();
        RegisterUiComponents();
        RegisterDevtoolsComponents();
        rt.StartFirstScene("Test");
        Content::Install(rt, std::string(TARN_SOURCE_DIR) + "/content");
        Screen::SetPlatformSize(750, 1334);
        errors = Log::AddSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errorLines.emplace_back(line);
        });
    }
    void TearDown() override { Log::RemoveSink(errors); }

    // The shipped menu's layout and row templates, with the plain base menu on its root.
    DebugMenuBase* MakeMenu() {
        std::ifstream in(std::string(TARN_SOURCE_DIR) + "/content/Resources/DebugMenu.json");
        nlohmann::json doc = nlohmann::json::parse(in);
        for (auto& c : doc["components"])
            if (c["type"] == "DebugMenu") c["type"] = "DebugMenuBase";
        std::string error;
        menuTemplate = Template::Parse(doc, "DebugMenu.json", error);
        EXPECT_TRUE(menuTemplate) << error;
        if (!menuTemplate) return nullptr;
        auto* menu = Instantiate<DebugMenuBase>(*menuTemplate);
        if (menu) menu->Init();
        return menu;
    }

    // Clears the field, types `text` and presses Return, as a player would.
    void Type(UI::InputField* field, const std::string& text) {
        field->SetText("");
        field->ActivateInputField();
        auto script = ScriptedInput::Create();
        script->Text(1, text).Key(2, KeyCode::Return);
        script->Start();
        rt.StepFrames(3, kFrame);
    }

    Runtime rt;
    std::shared_ptr<Template> menuTemplate;
    std::vector<std::string> errorLines;
    int errors = 0;
};

}  // namespace

TEST_F(DebugMenuTest, GroupsListTheirRowsUnderAHeaderThatFoldsThem) {
    DebugMenuBase* menu = MakeMenu();
    ASSERT_TRUE(menu);
    Tuned<int> count{5};
    Tuned<bool> flag{true};
    EXPECT_EQ(menu->AddGroup("アイテム"), "アイテム");
    auto* intRow = menu->AddIntContent("アイテム", "初期配置アイテム数", count.Get(), count.Set(), 1, 100);
    auto* boolRow = menu->AddBoolContent("アイテム", "デバッグON/OFF", flag.Get(), flag.Set());
    int clicks = 0;
    auto* button = menu->AddButtonContent("アイテム", "設定を反映して再起動", [&] { ++clicks; });
    std::string other = menu->AddGroup("プレイヤー");
    ASSERT_TRUE(intRow && boolRow && button);

    // Rows go under the scroll content, each group's header first, in creation order.
    Transform* content = menu->ScrollRect()->content()->transform();
    ASSERT_EQ(content->childCount(), 5);
    ASSERT_EQ(menu->Headers().size(), 2u);
    EXPECT_EQ(menu->Headers()[0]->Label()->text(), "■アイテム");
    EXPECT_EQ(content->GetChild(0)->gameObject(), menu->Headers()[0]->gameObject());
    EXPECT_EQ(content->GetChild(1)->gameObject(), intRow->gameObject());
    EXPECT_EQ(content->GetChild(4)->gameObject(), menu->Headers()[1]->gameObject());
    EXPECT_EQ(intRow->Label()->text(), "  初期配置アイテム数");
    EXPECT_EQ(button->Label()->text(), "  設定を反映して再起動");
    EXPECT_EQ(menu->ContentGroups().at("アイテム").size(), 3u);
    EXPECT_TRUE(menu->ContentGroups().at(other).empty());

    rt.Step(kFrame);
    button->Button()->Press();
    EXPECT_EQ(clicks, 1);

    // A header click folds its group; a second one unfolds it. An empty group's header does nothing.
    EXPECT_TRUE(intRow->gameObject()->activeSelf());
    menu->Headers()[0]->Button()->Press();
    EXPECT_FALSE(intRow->gameObject()->activeSelf());
    EXPECT_FALSE(boolRow->gameObject()->activeSelf());
    EXPECT_FALSE(button->gameObject()->activeSelf());
    menu->Headers()[0]->Button()->Press();
    EXPECT_TRUE(intRow->gameObject()->activeSelf());
    EXPECT_TRUE(button->gameObject()->activeSelf());
    menu->Headers()[1]->Button()->Press();

    // A row for a group that was never added is refused with a clear line.
    errorLines.clear();
    EXPECT_EQ(menu->AddIntContent("デバッグ", "x", count.Get(), count.Set(), 1, 2), nullptr);
    ASSERT_EQ(errorLines.size(), 1u);
    EXPECT_NE(errorLines[0].find("デバッグ"), std::string::npos);
    EXPECT_EQ(content->childCount(), 5);
}

TEST_F(DebugMenuTest, IntegerRowsKeepTheirValueInRangeAndTakeTypedNumbers) {
    DebugMenuBase* menu = MakeMenu();
    ASSERT_TRUE(menu);
    std::string g = menu->AddGroup("デバッグ");

    // The slider's range always holds the value read at the start.
    struct Range {
        int value, min, max, lo, hi;
    };
    for (const Range& r : {Range{0, 1, 3, 0, 3}, Range{2, 1, 3, 1, 3}, Range{7, 1, 3, 1, 7}}) {
        Tuned<int> t{r.value};
        auto* row = menu->AddIntContent(g, "ステージ固定", t.Get(), t.Set(), r.min, r.max);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Slider()->minValue(), r.lo);
        EXPECT_EQ(row->Slider()->maxValue(), r.hi);
        EXPECT_TRUE(row->Slider()->wholeNumbers());
        EXPECT_EQ(row->CurrentValue(), r.value);
    }

    Tuned<int> stock{30};
    auto* row = menu->AddIntContent(g, "所持アイテム最大数", stock.Get(), stock.Set(), 1, 100);
    ASSERT_TRUE(row);
    EXPECT_EQ(stock->writes, std::vector<int>{30}) << "the starting value is written once at once";
    EXPECT_EQ(row->InputField()->text(), "30");

    // The slider moves: its value reaches the setter and the field on the next frame.
    row->Slider()->SetValue(42);
    EXPECT_EQ(stock->value, 30);
    rt.Step(kFrame);
    EXPECT_EQ(stock->value, 42);
    EXPECT_EQ(row->InputField()->text(), "42");

    // Letters restore the field and change nothing.
    stock->writes.clear();
    Type(row->InputField(), "abc");
    EXPECT_EQ(row->InputField()->text(), "42");
    EXPECT_TRUE(stock->writes.empty());

    // A number beyond the range is applied once, then the clamped value.
    Type(row->InputField(), "250");
    EXPECT_EQ(stock->writes, (std::vector<int>{250, 100}));
    EXPECT_EQ(row->InputField()->text(), "100");
    EXPECT_EQ(row->Slider()->value(), 100);
}

TEST_F(DebugMenuTest, DecimalRowsShowFourDecimals) {
    DebugMenuBase* menu = MakeMenu();
    ASSERT_TRUE(menu);
    std::string g = menu->AddGroup("デバッグ");
    Tuned<float> rate{1.f};
    auto* row = menu->AddFloatContent(g, "金塊の運搬速度倍率", rate.Get(), rate.Set(), 1.f, 5.f);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->Slider()->wholeNumbers());
    EXPECT_EQ(row->InputField()->text(), "1.0000");

    Type(row->InputField(), "2.5");
    EXPECT_EQ(row->InputField()->text(), "2.5000");
    EXPECT_FLOAT_EQ(rate->value, 2.5f);
    EXPECT_FLOAT_EQ(row->Slider()->value(), 2.5f);

    rate->writes.clear();
    for (const char* bad : {"fast", "nan", "inf", "2.5x", ""}) {
        SCOPED_TRACE(bad);
        Type(row->InputField(), bad);
        EXPECT_EQ(row->InputField()->text(), "2.5000");
    }
    EXPECT_TRUE(rate->writes.empty());
}

TEST_F(DebugMenuTest, ResetPutsBackEveryStartingValueOncePerBurstAndOnDestruction) {
    DebugMenuBase* menu = MakeMenu();
    ASSERT_TRUE(menu);
    std::string g = menu->AddGroup("デバッグ");
    Tuned<int> stock{30};
    Tuned<float> rate{0.5f};
    Tuned<bool> on{false};
    auto* intRow = menu->AddIntContent(g, "a", stock.Get(), stock.Set(), 1, 100);
    auto* floatRow = menu->AddFloatContent(g, "b", rate.Get(), rate.Set(), 0.01f, 1.f);
    auto* boolRow = menu->AddBoolContent(g, "c", on.Get(), on.Set());
    ASSERT_TRUE(intRow && floatRow && boolRow);
    rt.Step(kFrame);

    auto change = [&] {
        intRow->Slider()->SetValue(77);
        floatRow->Slider()->SetValue(0.25f);
        boolRow->Toggle()->SetIsOn(true);
        rt.Step(kFrame);
        ASSERT_EQ(stock->value, 77);
        ASSERT_FLOAT_EQ(rate->value, 0.25f);
        ASSERT_TRUE(on->value);
    };
    change();
    int resets = 0;
    auto count = menu->ResetButton()->OnClickAsObservable().Subscribe([&] { ++resets; });
    auto writesBefore = on->writes.size();
    menu->ResetButton()->Press();
    EXPECT_EQ(stock->value, 30);
    EXPECT_FLOAT_EQ(rate->value, 0.5f);
    EXPECT_FALSE(on->value);
    EXPECT_GT(on->writes.size(), writesBefore) << "the toggle's value goes back through its setter";
    rt.Step(kFrame);
    EXPECT_EQ(intRow->InputField()->text(), "30");
    EXPECT_FALSE(boolRow->Toggle()->isOn());

    // A second press 0.3 s later is part of the same burst; a third 0.6 s after the first is not.
    change();
    rt.StepSeconds(0.3f - 2 * kFrame, kFrame);
    menu->ResetButton()->Press();
    EXPECT_EQ(stock->value, 77) << "dropped";
    rt.StepSeconds(0.3f, kFrame);
    menu->ResetButton()->Press();
    EXPECT_EQ(stock->value, 30);
    EXPECT_EQ(resets, 3);

    // The window runs on real time, so a paused game does not lock the buttons.
    Time::SetTimeScale(0);
    rt.StepSeconds(0.6f, kFrame);
    menu->CloseButton()->Press();
    EXPECT_FALSE(menu->gameObject()->activeSelf());
    menu->Show();
    rt.StepSeconds(0.6f, kFrame);
    menu->CloseButton()->Press();
    EXPECT_FALSE(menu->gameObject()->activeSelf());
    Time::SetTimeScale(1);

    menu->Show();
    rt.Step(kFrame);
    change();
    Destroy(menu->gameObject());
    rt.Step(kFrame);
    EXPECT_EQ(stock->value, 30);
    EXPECT_FLOAT_EQ(rate->value, 0.5f);
    EXPECT_FALSE(on->value);
}
