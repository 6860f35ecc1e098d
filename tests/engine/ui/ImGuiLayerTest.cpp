/*
 * Runs the immediate-mode GUI layer without a visible window. A drawer registered with the layer
 * builds its GUI while the Runtime steps, and the tests then look at clicks, focus, text sizes and
 * draw data. Rectangles and sizes are captured inside the drawer, so a step has to run before they
 * mean anything. Scripted touches use screen points with a bottom-left origin, while the GUI
 * counts from the top left.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/ScriptedInput.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/ImGuiLayer.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/InputField.h"
#include "tarn/engine/ui/RectTransform.h"

using namespace Engine;
using namespace Engine::UI;

namespace {
// Screen point (bottom-left origin) of the centre of a GUI rectangle (top-left origin).
Vector2 Centre(ImVec2 min, ImVec2 max, float screenHeight) {
    // Only y is flipped. On a screen 600 high, a rectangle from y 110 to 150 has its centre at 600
    // - 130 = 470.
    return {(min.x + max.x) * 0.5f, screenHeight - (min.y + max.y) * 0.5f};
}
}  // namespace

TEST(ImGuiLayerTest, HeadlessFramesTakeTouchesAndKeepThemFromTheCanvasBelow) {
    Runtime rt;
    rt.StartFirstScene("Test");
    Screen::SetPlatformSize(800, 600);
    // A canvas button right under the GUI window.
    auto* canvas = RectTransform::Create("Canvas");
    canvas->gameObject()->AddComponent<Canvas>();
    auto* below = RectTransform::Create("Below", canvas);
    // Anchors at opposite corners with no extra size make the button fill the canvas, so it lies
    // under the GUI window and everywhere around it.
    below->SetAnchors({0, 0}, {1, 1});
    below->SetSizeDelta({0, 0});
    below->gameObject()->AddComponent<Image>();
    auto* canvasButton = below->gameObject()->AddComponent<Button>();
    int canvasClicks = 0, guiClicks = 0;
    canvasButton->OnClickAsObservable().Subscribe([&] { ++canvasClicks; });

    ImVec2 bmin, bmax;
    auto drawer = ImGuiLayer::Get().AddDrawer([&] {
        ImGui::SetNextWindowPos({100, 100});
        ImGui::SetNextWindowSize({300, 200});
        ImGui::Begin("\u30ed\u30b0");  // ログ
        Gui::RichText("<color=red>Error</color> \u65e5\u672c\u8a9e");
        if (ImGui::Button("Reset", {78, 38})) ++guiClicks;
        bmin = ImGui::GetItemRectMin();
        bmax = ImGui::GetItemRectMax();
        ImGui::End();
    });
    rt.Step(1.f / 60);
    // Shows that the drawer ran and the button has a width; without that the taps below would aim
    // at a meaningless point.
    ASSERT_GT(bmax.x, bmin.x);
    // The window covers x 100 to 400 and y 100 to 300 from the top, so this point is inside it and
    // the next one is outside.
    EXPECT_TRUE(ImGuiLayer::Get().IsOverWindow(150, 600 - 150));
    EXPECT_FALSE(ImGuiLayer::Get().IsOverWindow(50, 50));

    auto script = ScriptedInput::Create();
    // The second point is 500 from the top, below the window, so the canvas button gets it.
    script->Tap(1, Centre(bmin, bmax, 600)).Tap(4, {600, 100});
    script->Start();
    rt.StepFrames(8);
    EXPECT_EQ(guiClicks, 1);
    EXPECT_EQ(canvasClicks, 1) << "only the tap outside the window reaches the canvas";

    // A touch on the window also takes the focus from an input field on the canvas.
    auto* fieldRt = RectTransform::Create("Field", canvas);
    // Measured from the centre of the 800 x 600 canvas this is the point (700, 50), where the
    // first tap lands.
    fieldRt->SetAnchoredPosition({300, -250});  // bottom-right, clear of the window
    fieldRt->gameObject()->AddComponent<Image>();
    auto* field = fieldRt->gameObject()->AddComponent<InputField>();
    auto focus = ScriptedInput::Create();
    focus->Tap(1, {700, 50}).Tap(4, Centre(bmin, bmax, 600));
    focus->Start();
    // Enough steps for the first tap but not the second, so the focus can be seen before it is
    // lost.
    rt.StepFrames(3);
    EXPECT_TRUE(field->isFocused());
    rt.StepFrames(3);
    EXPECT_FALSE(field->isFocused());

    // The tagged part of the text is drawn red.
    const UiDrawData& d = ImGuiLayer::Get().drawData();
    ASSERT_FALSE(d.empty());
    int red = 0;
    // Adds one for each vertex in pure red. Five letters with four corners give at least 20.
    for (const UiVertex& v : d.vertices) red += v.color == IM_COL32(255, 0, 0, 255);
    EXPECT_GE(red, 5 * 4) << "a quad per letter of \"Error\"";
    for (const UiDrawCmd& c : d.commands) EXPECT_NE(c.texture, nullptr);

    // A disposed drawer draws nothing more.
    drawer.Dispose();
    // The window disappears with the next frame, so a step is needed before asking.
    rt.Step(1.f / 60);
    EXPECT_FALSE(ImGuiLayer::Get().IsOverWindow(150, 600 - 150));
}

TEST(ImGuiLayerTest, RichTextWrapsWordsAndJapanese) {
    Runtime rt;
    rt.StartFirstScene("Test");
    ImVec2 one, wrapped, ja, jaWrapped;
    ImGuiLayer::Get().AddDrawer([&] {
        ImGui::Begin("W");
        // A width of 0 means no wrapping. This single line supplies both the line height and the
        // width that the wrapped sizes are judged by.
        one = Gui::CalcRichTextSize("<color=yellow>alpha</color> beta gamma", 0);
        wrapped = Gui::CalcRichTextSize("<color=yellow>alpha</color> beta gamma", one.x * 0.6f);
        ja = Gui::CalcRichTextSize("\u8a2d\u5b9a\u3092\u53cd\u6620\u3057\u3066\u518d\u8d77\u52d5", 0);
        // The text has no spaces, so it must break between characters. At 30 percent of its full
        // width it needs at least four lines, since three would hold 90 percent.
        jaWrapped = Gui::CalcRichTextSize("\u8a2d\u5b9a\u3092\u53cd\u6620\u3057\u3066\u518d\u8d77\u52d5", ja.x * 0.3f);
        ImGui::End();
    });
    rt.Step(1.f / 60);
    float line = one.y;
    EXPECT_GT(one.x, 0);
    EXPECT_NEAR(wrapped.y, 2 * line, 0.5f);
    EXPECT_LE(wrapped.x, one.x * 0.6f);
    EXPECT_GE(jaWrapped.y, 4 * line - 0.5f);
    EXPECT_LE(jaWrapped.x, ja.x * 0.3f + 0.5f);
}
