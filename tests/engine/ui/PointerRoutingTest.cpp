#include <gtest/gtest.h>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/input/ScriptedInput.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/EventSystem.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/InputField.h"
#include "tarn/engine/ui/RectMask2D.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/ScrollRect.h"
#include "tarn/engine/ui/Slider.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/engine/ui/Toggle.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// Another component on a control that wants to hear of its clicks (a click sound, say).
class ClickListener final : public Component, public IPointerClickHandler {
public:
    void OnPointerClick(PointerEventData&) override { ++clicks; }
    int clicks = 0;
};

class PointerRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt.StartFirstScene("Test");
        Screen::SetPlatformSize(800, 600);
        canvas = RectTransform::Create("Canvas");
        canvas->gameObject()->AddComponent<Canvas>();
    }
    // An element covering a screen rectangle (the overlay canvas maps units to pixels 1:1).
    RectTransform* Box(RectTransform* parent, const char* name, Rect r) {
        auto* b = RectTransform::Create(name, parent);
        b->SetAnchors({0, 0}, {0, 0});
        b->SetPivot({0, 0});
        b->SetAnchoredPosition({r.x, r.y});
        b->SetSizeDelta({r.width, r.height});
        return b;
    }
    Button* MakeButton(Rect r) {
        auto* b = Box(canvas, "Button", r);
        b->gameObject()->AddComponent<Image>();
        return b->gameObject()->AddComponent<Button>();
    }
    std::shared_ptr<ScriptedInput> Script() {
        auto s = ScriptedInput::Create();
        script = s;
        return s;
    }
    void Run(int frames) { rt.StepFrames(frames); }

    Runtime rt;
    RectTransform* canvas = nullptr;
    std::shared_ptr<ScriptedInput> script;
};

}  // namespace

TEST_F(PointerRoutingTest, TapOnAButtonClicksItOnceAndTellsItsOtherHandlers) {
    Button* button = MakeButton({100, 100, 200, 100});
    auto* listener = button->gameObject()->AddComponent<ClickListener>();
    int clicks = 0, events = 0;
    button->OnClickAsObservable().Subscribe([&] { ++clicks; });
    button->onClick().Add([&] { ++events; });
    Script()->Tap(1, {150, 150}).Start();
    Run(1);
    EXPECT_EQ(clicks, 0) << "a press alone is no click";
    Run(5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(listener->clicks, 1);

    // A tap beside the button, and a press that slides off before lifting, do not click.
    Script()->Tap(1, {99, 150}).Drag(4, {150, 150}, {400, 400}, 3).Start();
    Run(10);
    EXPECT_EQ(clicks, 1);
    // Nor does a press that starts elsewhere and lifts on the button.
    Script()->Drag(1, {500, 500}, {150, 150}, 3).Start();
    Run(6);
    EXPECT_EQ(clicks, 1);

    button->SetInteractable(false);
    Script()->Tap(1, {150, 150}).Start();
    Run(3);
    EXPECT_EQ(clicks, 1) << "not interactable";
}

TEST_F(PointerRoutingTest, AHigherWidgetOverTheButtonTakesTheTouch) {
    Button* button = MakeButton({100, 100, 200, 100});
    int clicks = 0;
    button->OnClickAsObservable().Subscribe([&] { ++clicks; });

    // A panel drawn later (a later sibling) over the left half of the button.
    auto* panel = Box(canvas, "Panel", {100, 100, 100, 100});
    auto* panelImage = panel->gameObject()->AddComponent<Image>();
    Script()->Tap(1, {150, 150}).Tap(3, {250, 150}).Start();
    Run(6);
    EXPECT_EQ(clicks, 1) << "only the tap on the uncovered half clicks";

    // A graphic that is not a raycast target lets the touch through.
    panelImage->SetRaycastTarget(false);
    Script()->Tap(1, {150, 150}).Start();
    Run(3);
    EXPECT_EQ(clicks, 2);

    // A canvas of a higher sorting order covers every canvas below it.
    auto* popupCanvas = RectTransform::Create("Popup");
    popupCanvas->gameObject()->AddComponent<Canvas>()->SetSortingOrder(5);
    Box(popupCanvas, "Shade", {0, 0, 800, 600})->gameObject()->AddComponent<Image>();
    Script()->Tap(1, {250, 150}).Start();
    Run(3);
    EXPECT_EQ(clicks, 2);
    auto hits = EventSystem::current()->RaycastAll({250, 150});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject->Name(), "Shade");
    EXPECT_EQ(hits[1].gameObject.Get(), button->gameObject());
}

TEST_F(PointerRoutingTest, SliderFollowsADragAndReportsEachValue) {
    auto* area = Box(canvas, "Slider", {100, 100, 400, 20});
    area->gameObject()->AddComponent<Image>();
    auto* slider = area->gameObject()->AddComponent<Slider>();
    auto* fill = RectTransform::Create("Fill", area);
    fill->SetSizeDelta({0, 0});
    slider->SetFillRect(fill);
    slider->SetMinValue(0);
    slider->SetMaxValue(100);
    std::vector<float> values;
    slider->OnValueChangedAsObservable().Subscribe([&](float v) { values.push_back(v); });
    ASSERT_EQ(values, std::vector<float>{0.f}) << "the current value comes at once";

    // Press at 25 % and drag to 75 % over 4 frames.
    Script()->Drag(1, {200, 110}, {400, 110}, 4).Start();
    Run(1);
    EXPECT_NEAR(slider->value(), 25, 1e-3f);
    Run(2);
    EXPECT_NEAR(slider->value(), 50, 1e-3f);
    Run(3);
    EXPECT_NEAR(slider->value(), 75, 1e-3f);
    EXPECT_EQ(values, (std::vector<float>{0, 25, 37.5f, 50, 62.5f, 75}));
    // The fill stretches to the value.
    EXPECT_NEAR(fill->rect().width, 300, 1e-3f);

    // Whole numbers round; dragging past the end stops at the maximum.
    slider->SetWholeNumbers(true);
    Script()->Drag(1, {101.3f, 110}, {900, 110}, 2).Start();
    Run(1);
    EXPECT_EQ(slider->value(), 0.f);
    Run(4);
    EXPECT_EQ(slider->value(), 100.f);
}

TEST_F(PointerRoutingTest, DragInsideAScrollViewScrollsInsteadOfClicking) {
    auto* view = Box(canvas, "View", {100, 100, 200, 200});
    view->gameObject()->AddComponent<Image>();
    view->gameObject()->AddComponent<RectMask2D>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->SetHorizontal(false);
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    scroll->SetInertia(false);
    auto* content = RectTransform::Create("Content", view);
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 600});
    scroll->SetContent(content);
    auto* row = Box(content, "Row", {0, 0, 200, 50});
    row->SetAnchors({0, 1}, {0, 1});
    row->SetPivot({0, 1});
    row->SetAnchoredPosition({0, 0});
    row->gameObject()->AddComponent<Image>();
    auto* rowButton = row->gameObject()->AddComponent<Button>();
    int clicks = 0;
    rowButton->OnClickAsObservable().Subscribe([&] { ++clicks; });

    // The row is at the top of the view (screen y 250..300). Drag up by 100 pixels from it, 20 a
    // frame: the drag starts once the finger has moved past the threshold (on the first move),
    // and the content then follows the finger.
    Script()->Drag(1, {150, 275}, {150, 375}, 5).Start();
    Run(8);
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(content->anchoredPosition().y, 80, 1e-3f);

    // A plain tap on the row still clicks it (it has moved up out of view, so tap where it is now).
    content->SetAnchoredPosition({0, 0});
    Script()->Tap(1, {150, 275}).Start();
    Run(3);
    EXPECT_EQ(clicks, 1);

    // Clamped: dragging far down keeps the content's top at the view's top.
    Script()->Drag(1, {150, 200}, {150, 0}, 3).Start();
    Run(6);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);

    // The wheel scrolls under the mouse; the clip hides the row outside the view from pointers.
    Input::Submit(InputEvents::MouseMove({150, 150}));
    Input::Submit(InputEvents::Wheel({0, -3}));
    Run(1);
    EXPECT_NEAR(content->anchoredPosition().y, 3 * scroll->scrollSensitivity(), 1e-3f);
    content->SetAnchoredPosition({0, 200});
    auto hits = EventSystem::current()->RaycastAll({150, 310});  // above the view, where the row now is
    for (auto& h : hits) EXPECT_NE(h.gameObject.Get(), row->gameObject());
}

TEST_F(PointerRoutingTest, ToggleFlipsOnTapAndReportsItsValue) {
    auto* box = Box(canvas, "Toggle", {10, 10, 40, 40});
    box->gameObject()->AddComponent<Image>();
    auto* toggle = box->gameObject()->AddComponent<Toggle>();
    auto* check = RectTransform::Create("Check", box)->gameObject()->AddComponent<Image>();
    toggle->SetGraphic(check);
    std::vector<bool> seen;
    toggle->OnValueChangedAsObservable().Subscribe([&](bool v) { seen.push_back(v); });
    Script()->Tap(1, {30, 30}).Tap(3, {30, 30}).Start();
    Run(6);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    EXPECT_NEAR(check->tint().a, 1.f, 1e-4f);
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_NEAR(check->tint().a, 0.f, 1e-4f);
}

TEST_F(PointerRoutingTest, InputFieldTakesTypedTextAndReportsTheEndOfEachEdit) {
    auto* box = Box(canvas, "Field", {100, 100, 200, 30});
    box->gameObject()->AddComponent<Image>();
    auto* field = box->gameObject()->AddComponent<InputField>();
    auto* label = RectTransform::Create("Text", box)->gameObject()->AddComponent<Text>();
    label->rectTransform()->SetAnchors({0, 0}, {1, 1});
    label->rectTransform()->SetSizeDelta({0, 0});
    field->SetTextComponent(label);
    field->SetContentType(InputField::ContentType::IntegerNumber);
    field->SetText("7");
    std::vector<std::string> ends;
    field->OnEndEditAsObservable().Subscribe([&](const std::string& s) { ends.push_back(s); });

    auto s = Script();
    s->Tap(1, {150, 115}).Text(3, "12a-3").Key(4, KeyCode::Backspace).Key(6, KeyCode::Home).Text(8, "-")
        .Key(9, KeyCode::Return);
    s->Start();
    Run(3);
    EXPECT_TRUE(field->isFocused());
    Run(8);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text(), "-712");
    EXPECT_EQ(label->text(), "-712");
    EXPECT_EQ(ends, std::vector<std::string>{"-712"});

    // Escape throws the edit away; a tap elsewhere ends an edit with what was typed.
    Script()->Tap(1, {150, 115}).Text(3, "99").Key(4, KeyCode::Escape).Tap(6, {150, 115}).Text(8, "5")
        .Tap(9, {600, 500}).Start();
    Run(12);
    EXPECT_EQ(ends, (std::vector<std::string>{"-712", "-712", "-7125"}));
    EXPECT_EQ(field->text(), "-7125");
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), nullptr);
}
