/*
 * Builds the page that the samples share: a canvas, a panel, a column, and widgets that are added
 * to the column as rows. The constructor loads the sprites and makes the column first, since the
 * row methods draw on both. Widgets belong to scene objects and not to the SamplePage, so a sample
 * can make the page as a local variable in Start and keep just the widgets it needs. For the same
 * reason a click handler must not hold a reference to the page.
 */
#include "tarn/app/samples/SampleKit.h"

#include <fmt/format.h>

#include "tarn/app/uikit/UiKit.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Scene.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/CanvasScaler.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/InputField.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/SafeArea.h"
#include "tarn/engine/ui/Slider.h"
#include "tarn/engine/ui/Sprite.h"
#include "tarn/engine/ui/Text.h"

namespace Samples {

using namespace Engine;
using namespace Engine::UI;
using UiKit::AddImage;
using UiKit::AddText;
using UiKit::Fill;
using UiKit::Node;

const Color SamplePage::Ink{0.16f, 0.19f, 0.25f, 1};
const Color SamplePage::Muted{0.42f, 0.47f, 0.55f, 1};
const Color SamplePage::Good{0.1f, 0.5f, 0.22f, 1};
const Color SamplePage::Bad{0.75f, 0.12f, 0.12f, 1};

namespace {

std::shared_ptr<Sprite> LoadSprite(const char* name) { return UiKit::LoadSprite(Content::Root(), name, "Samples"); }

// The image and the Button sit on the given rectangle's own object, with the caption on a child
// that fills it. An empty onClick adds no listener, so the button shows but does nothing until the
// caller adds one.
Button* MakeButton(RectTransform* r, const std::shared_ptr<Sprite>& art, const std::string& caption,
                   std::function<void()> onClick, int captionSize = 26) {
    AddImage(r, art, Color(0.55f, 0.78f, 1.f, 1), true);
    auto* b = r->gameObject()->AddComponent<Button>();
    AddText(Fill(r, "Label"), caption, captionSize, SamplePage::Ink, TextAnchor::MiddleCenter);
    if (onClick) b->onClick().Add(std::move(onClick));
    return b;
}

}  // namespace

std::string Colored(const std::string& text, const Color& c) {
    // Adding 0.5 before the cut to int rounds to the nearest value, and the clamp keeps the result
    // to two hex digits. SamplePage::Good, with 0.1, 0.5 and 0.22, gives 26, 128 and 56, so the
    // tag reads #1a8038. Alpha is left out.
    auto byte = [](float v) { return static_cast<int>(Mathf::Clamp01(v) * 255.f + 0.5f); };
    return fmt::format("<color=#{:02x}{:02x}{:02x}>{}</color>", byte(c.r), byte(c.g), byte(c.b), text);
}

SamplePage::SamplePage(const std::string& title, const std::string& teaches, Camera* camera, float pageHeight) {
    // Loaded before any widget is made, as the panel and the "Samples" button further down already
    // use them.
    panel_ = LoadSprite("panel");
    button_ = LoadSprite("button");
    back_ = LoadSprite("progress_back");
    fill_ = LoadSprite("progress_fill");
    handle_ = LoadSprite("handle");

    canvas_ = RectTransform::Create("SampleCanvas");
    auto* canvas = canvas_->gameObject()->AddComponent<Canvas>();
    // Without a camera the canvas keeps its default render mode.
    if (camera) {
        canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(camera);
        canvas->SetPlaneDistance(5);
    }
    // A phone held upright is the design size; a landscape screen shows the same column smaller.
    auto* scaler = canvas_->gameObject()->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({720, 1280});
    scaler->SetScreenMatchMode(CanvasScaler::ScreenMatchMode::Expand);
    // The page hangs under this inner rectangle and not directly under the canvas, so it moves
    // along when the SafeArea component adjusts its panel.
    RectTransform* safe = Fill(canvas_, "SafeArea");
    canvas_->gameObject()->AddComponent<SafeArea>()->SetPanel(safe);

    // From 1260 up, the page is centred with its height held at 1260, so asking for 1500 gives no
    // more. A shorter page hangs from the top edge, 10 units down: a height of 330 covers 10 to
    // 340 and leaves the rest to the 3D scene.
    const bool full = pageHeight >= 1260;
    RectTransform* page = full ? Node(safe, "Page", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {700, 1260})
                               : Node(safe, "Page", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10}, {700, pageHeight});
    AddImage(page, panel_, Color(0.97f, 0.98f, 1.f, 0.95f), true);
    // Set before the first Row call, which puts its row under column_.
    column_ = Fill(page, "Column");
    UiKit::Column(column_, {28, 28, 24, 24}, 12);

    RectTransform* head = Row("Head", 60);
    // The title is 190 units narrower than the row, which leaves 180 for the button at the right
    // end and 10 between them.
    AddText(Node(head, "Title", {0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {-190, 0}), title, 36, Ink, TextAnchor::MiddleLeft);
    RectTransform* back = Node(head, "Menu", {1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {180, 0});
    // The handler captures nothing, so it goes on working after the page object is gone.
    MakeButton(back, button_, "Samples", [] { SceneManager::LoadScene("Samples/Menu"); });
    Paragraph(teaches, 84, 22)->SetColor(Muted);
}

// Rows are placed by the column's layout in the order they are made, so the order of calls in a
// sample is the order on screen.
RectTransform* SamplePage::Row(const char* name, float height) { return UiKit::Row(column_, name, height); }

Text* SamplePage::Label(const std::string& text, int size, float height) {
    return AddText(Row("Label", height), text, size, Ink, TextAnchor::MiddleLeft);
}

// The height is fixed by the caller and does not grow with the text, so it has to allow for the
// longest text the line will hold.
Text* SamplePage::Paragraph(const std::string& text, float height, int size) {
    Text* t = AddText(Row("Paragraph", height), text, size, Ink, TextAnchor::UpperLeft);
    t->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    return t;
}

// The typed text and the placeholder are two texts on the same spot with the same inset of 14, so
// they line up. The first is made empty, and the starting text goes in through the field at the
// end, once the field has its parts and its limit.
InputField* SamplePage::Field(const std::string& placeholder, const std::string& text) {
    RectTransform* r = Row("Field", 56);
    AddImage(r, panel_, Color(0.88f, 0.92f, 0.97f, 1), true);
    auto* field = r->gameObject()->AddComponent<InputField>();
    field->SetTextComponent(AddText(Fill(r, "Text", 14), "", 24, Ink, TextAnchor::MiddleLeft));
    field->SetPlaceholder(AddText(Fill(r, "Placeholder", 14), placeholder, 24, Color(0.6f, 0.64f, 0.7f, 1), TextAnchor::MiddleLeft));
    field->SetCharacterLimit(64);
    field->SetText(text);
    return field;
}

Button* SamplePage::Button(const std::string& caption, std::function<void()> onClick, float height) {
    return MakeButton(Row("Button", height), button_, caption, std::move(onClick));
}

std::pair<Engine::UI::Button*, Engine::UI::Button*> SamplePage::Buttons(const std::string& left, std::function<void()> onLeft,
                                                                        const std::string& right, std::function<void()> onRight) {
    RectTransform* r = Row("Buttons", 64);
    // Each half is 12 units narrower than half the row and moved 6 outwards, so the outer edges
    // stay flush and the gap falls in the middle. In a row 600 wide the left button covers 0 to
    // 288 and the right one 312 to 600.
    auto* a = MakeButton(Node(r, "Left", {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {-6, 0}, {-12, 0}), button_, left, std::move(onLeft));
    auto* b = MakeButton(Node(r, "Right", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {6, 0}, {-12, 0}), button_, right, std::move(onRight));
    return {a, b};
}

Engine::UI::Button* SamplePage::ButtonWithNote(const std::string& caption, const std::string& note, std::function<void()> onClick,
                                               float height) {
    RectTransform* r = Row("ButtonWithNote", height);
    constexpr float kButtonWidth = 190;
    auto* b = MakeButton(Node(r, "Button", {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {kButtonWidth, 0}), button_, caption,
                         std::move(onClick), 24);
    // The note starts at 204, the button's 190 plus a gap of 14, and is narrower by the same 204,
    // so it ends at the row's right edge.
    Text* t = AddText(Node(r, "Note", {0, 0}, {1, 1}, {0, 0.5f}, {kButtonWidth + 14, 0}, {-kButtonWidth - 14, 0}), note, 19,
                      Muted, TextAnchor::MiddleLeft);
    t->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    return b;
}

std::vector<Engine::UI::Button*> SamplePage::ButtonRow(const std::vector<std::pair<std::string, std::function<void()>>>& buttons,
                                                       float height, int captionSize) {
    RectTransform* r = Row("ButtonRow", height);
    std::vector<Engine::UI::Button*> out;
    // Kept as float so that the divisions below give fractions. An empty list never enters the
    // loop, so nothing is divided by zero and the result is empty.
    const float n = static_cast<float>(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Each cell spans its share of the row: with four buttons the second runs from 0.25 to
        // 0.5. Taking 8 off the width leaves 4 at either side, so neighbours stand 8 apart.
        const float a = static_cast<float>(i) / n, b = static_cast<float>(i + 1) / n;
        RectTransform* cell = Node(r, "Cell", {a, 0}, {b, 1}, {0.5f, 0.5f}, {0, 0}, {-8, 0});
        out.push_back(MakeButton(cell, button_, buttons[i].first, buttons[i].second, captionSize));
    }
    return out;
}

// The returned image is the inner fill, not the bar. It starts empty, and the caller moves it with
// SetFillAmount.
UI::Image* SamplePage::ProgressBar() {
    RectTransform* bar = Row("Progress", 30);
    AddImage(bar, back_, Color::White(), true);
    UI::Image* fill = AddImage(Fill(bar, "Fill", 6), fill_, Color::White(), false);
    fill->SetType(UI::Image::Type::Filled);
    fill->SetFillMethod(UI::Image::FillMethod::Horizontal);
    fill->SetFillAmount(0);
    return fill;
}

// Puts a slider together from a background, a fill and a handle, and then hands the moving parts
// to the component.
Engine::UI::Slider* SamplePage::Slider(float min, float max, float value) {
    RectTransform* r = Row("Slider", 44);
    AddImage(Node(r, "Background", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 20}), back_, Color::White(), true);
    RectTransform* fillArea = Node(r, "Fill Area", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-20, 12});
    RectTransform* fill = Node(fillArea, "Fill", {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {10, 0});
    // The fill is decoration and should not catch the pointer.
    AddImage(fill, fill_, Color::White(), false)->SetRaycastTarget(false);
    // The area is narrower than the row by the handle's own width of 44, so at the left end the
    // handle covers 0 to 44 and does not stick out.
    RectTransform* handleArea = Node(r, "Handle Area", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-44, 0});
    RectTransform* handle = Node(handleArea, "Handle", {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {44, 0});
    AddImage(handle, handle_, Color::White(), false);
    // The full name is needed: inside this class plain Slider means the method.
    auto* s = r->gameObject()->AddComponent<Engine::UI::Slider>();
    s->SetFillRect(fill);
    s->SetHandleRect(handle);
    s->SetTargetGraphic(handle->gameObject()->GetComponent<UI::Image>());
    // The range goes in before the value, so that the value is set against the caller's limits and
    // not the defaults.
    s->SetMinValue(min);
    s->SetMaxValue(max);
    s->SetValue(value);
    return s;
}

RectTransform* SamplePage::Space(float height) { return Row("Space", height); }

}  // namespace Samples
