/*
 * Builds a sample canvas in which each helper fills one area and stores the widgets a caller may
 * want to reach in the UiGallery passed to it. Build loads the sprites once, sets up the canvas,
 * its scaling and a safe-area panel, and hands that panel to the helpers as the parent. The
 * widgets react through listeners that capture label pointers or shared state, never the UiGallery
 * itself, since that is a local which Build returns by value. The immediate-mode window is
 * separate from the canvas and is drawn by a registered callback.
 */
#include "tarn/app/demos/UiGallery.h"

#include <imgui.h>

#include <fmt/format.h>

#include "tarn/app/uikit/UiKit.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/CanvasScaler.h"
#include "tarn/engine/ui/ImGuiLayer.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/InputField.h"
#include "tarn/engine/ui/LayoutGroup.h"
#include "tarn/engine/ui/RectMask2D.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/SafeArea.h"
#include "tarn/engine/ui/ScrollRect.h"
#include "tarn/engine/ui/Slider.h"
#include "tarn/engine/ui/Sprite.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/engine/ui/Toggle.h"

namespace Engine::UI {

namespace {

using UiKit::AddImage;
using UiKit::AddText;
using UiKit::Column;
using UiKit::Fill;
using UiKit::Node;
using UiKit::Row;

const Color kInk{0.16f, 0.19f, 0.25f, 1};
const Color kMuted{0.45f, 0.5f, 0.58f, 1};
const Color kPanel{0.97f, 0.98f, 1.f, 0.97f};

// The sprites shared by all the panels. Build holds them in a local, so after it returns they live
// on only through the widgets that were given them.
struct Art {
    std::shared_ptr<Sprite> panel, button, back, fill, check, handle, bill, gold;
};

Art LoadArt(const std::string& root) {
    auto load = [&](const char* name) { return UiKit::LoadSprite(root, name, "UI gallery"); };
    // The values are matched to the fields of Art by position, so the order here must follow the
    // declaration there.
    return {load("panel"), load("button"), load("progress_back"), load("progress_fill"),
            load("checkmark"), load("handle"), load("bill"), load("goldbar")};
}

// Uses one point as both anchors and as the pivot, so `pos` is the offset from that corner of the
// parent to the same corner of the panel. Anchor {0, 1} with {24, -84} puts the top left corner 24
// in and 84 down; anchor {1, 1} with {-24, -84} does the same from the right.
RectTransform* Panel(RectTransform* canvas, const Art& art, const char* name, Vector2 anchor, Vector2 pos, Vector2 size) {
    auto* p = Node(canvas, name, anchor, anchor, anchor, pos, size);
    AddImage(p, art.panel, kPanel, true);
    return p;
}

// Stacks the input widgets in one column, top to bottom in the order the rows are created. Each
// listener is added after its widget has its first value, so the labels start from literal texts
// that have to agree with those values.
void Controls(UiGallery& g, RectTransform* canvas, const Art& art) {
    RectTransform* panel = Panel(canvas, art, "Controls", {0, 1}, {24, -84}, {420, 520});
    Column(panel, {22, 22, 16, 16}, 10);
    AddText(Row(panel, "Header", 34), "Controls", 28, kInk);

    // Button with a click counter.
    RectTransform* buttonRt = Row(panel, "Button", 58);
    AddImage(buttonRt, art.button, Color(0.55f, 0.78f, 1.f, 1), true);
    g.button = buttonRt->gameObject()->AddComponent<Button>();
    AddText(Fill(buttonRt, "Label"), "Press me", 24, kInk, TextAnchor::MiddleCenter);
    g.clicksLabel = AddText(Row(panel, "Clicks", 26), "Clicks: 0", 20, kMuted);
    // The listener outlives this call, so it captures the label pointer and not `g`.
    Text* clicks = g.clicksLabel;
    // Shared so that the count survives this function and stays one number even if the listener is
    // copied. The increment comes before the formatting, so the first press shows "Clicks: 1".
    auto count = std::make_shared<int>(0);
    g.button->onClick().Add([clicks, count] { clicks->SetText(fmt::format("Clicks: {}", ++*count)); });

    // Toggle: a box with a check mark and a label.
    RectTransform* toggleRow = Row(panel, "Toggle", 40);
    RectTransform* box = Node(toggleRow, "Box", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {40, 40});
    AddImage(box, art.panel, Color(0.88f, 0.92f, 0.97f, 1), true);
    g.toggle = box->gameObject()->AddComponent<Toggle>();
    Image* check = AddImage(Fill(box, "Check", 4), art.check, Color::White(), false);
    // The mark lies over the box, and the box carries the Toggle; without this the mark would take
    // the pointer hits itself.
    check->SetRaycastTarget(false);
    g.toggle->SetGraphic(check);
    // Stretched over the row, then moved 54 right and made 54 narrower, so it begins 14 past the
    // 40 wide box and still ends at the row's right edge.
    Text* toggleLabel = AddText(Node(toggleRow, "Label", {0, 0}, {1, 1}, {0, 0.5f}, {54, 0}, {-54, 0}), "Sound: on", 22, kInk);
    g.toggle->onValueChanged().Add([toggleLabel](bool on) { toggleLabel->SetText(on ? "Sound: on" : "Sound: off"); });

    // Slider over a bar, with a round handle.
    RectTransform* sliderRt = Row(panel, "Slider", 40);
    AddImage(Node(sliderRt, "Background", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 20}), art.back, Color::White(), true);
    RectTransform* fillArea = Node(sliderRt, "Fill Area", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-20, 12});
    // Anchored to the left edge of its area with full height. The slider is given this rectangle
    // below and moves it with the value.
    RectTransform* fill = Node(fillArea, "Fill", {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {10, 0});
    AddImage(fill, art.fill, Color::White(), false)->SetRaycastTarget(false);
    // The area is 40 narrower than the slider, exactly the handle's width, so half a handle fits
    // on either side and the handle stays within the slider at 0 and at 100. Change the two
    // numbers together.
    RectTransform* handleArea = Node(sliderRt, "Handle Area", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, 0});
    RectTransform* handle = Node(handleArea, "Handle", {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {40, 0});
    AddImage(handle, art.handle, Color::White(), false);
    g.slider = sliderRt->gameObject()->AddComponent<Slider>();
    g.slider->SetFillRect(fill);
    g.slider->SetHandleRect(handle);
    g.slider->SetTargetGraphic(handle->gameObject()->GetComponent<Image>());
    // The range is set before the value, so that 40 is judged against 0 to 100 and not against the
    // default limits.
    g.slider->SetMinValue(0);
    g.slider->SetMaxValue(100);
    g.slider->SetWholeNumbers(true);
    g.slider->SetValue(40);
    // The listener below is added only after SetValue(40), so it has not written this label; the
    // text repeats the starting value by hand.
    g.sliderLabel = AddText(Row(panel, "Volume", 26), "Volume: 40", 20, kMuted);
    Text* volume = g.sliderLabel;
    g.slider->onValueChanged().Add([volume](float v) { volume->SetText(fmt::format("Volume: {}", static_cast<int>(v))); });

    // Input field with a placeholder.
    RectTransform* fieldRt = Row(panel, "InputField", 48);
    AddImage(fieldRt, art.panel, Color(0.9f, 0.93f, 0.97f, 1), true);
    g.inputField = fieldRt->gameObject()->AddComponent<InputField>();
    Text* fieldText = AddText(Fill(fieldRt, "Text", 14), "", 22, kInk);
    Text* placeholder = AddText(Fill(fieldRt, "Placeholder", 14), "Type a name...", 22, Color(0.6f, 0.64f, 0.7f, 1));
    // The field sits on the row's background image, while the typed text and the placeholder are
    // two separate children laid over each other with the same inset of 14.
    g.inputField->SetTextComponent(fieldText);
    g.inputField->SetPlaceholder(placeholder);
    g.inputField->SetCharacterLimit(24);
    g.inputField->SetText("Tarn");

    // Progress bar: a filled image over the bar's back.
    RectTransform* barLabel = Row(panel, "ProgressLabel", 26);
    AddText(barLabel, "Stage progress <color=#e08a00>37 %</color>", 20, kMuted);
    RectTransform* bar = Row(panel, "Progress", 30);
    AddImage(bar, art.back, Color::White(), true);
    g.progress = AddImage(Fill(bar, "Fill", 6), art.fill, Color::White(), false);
    // A filled image shows only part of itself, here from one side to the other, so the bar needs
    // no resizing. The 0.37 is not tied to the "37 %" in the label above; change both together.
    g.progress->SetType(Image::Type::Filled);
    g.progress->SetFillMethod(Image::FillMethod::Horizontal);
    g.progress->SetFillAmount(0.37f);
}

// Builds a scroll view from three nested rectangles: the panel, a viewport that clips, and a
// content column that grows with its rows and slides inside the viewport.
void Items(UiGallery& g, RectTransform* canvas, const Art& art) {
    RectTransform* panel = Panel(canvas, art, "Items", {0, 1}, {468, -84}, {360, 520});
    AddText(Node(panel, "Header", {0, 1}, {1, 1}, {0.5f, 1}, {0, -16}, {-44, 34}), "Items (scroll view)", 26, kInk);
    // Inset by 32 and 96 from a 360 by 520 panel, this is 328 by 424. Moved down by 24, it leaves
    // 72 above for the header and 24 below.
    RectTransform* view = Node(panel, "Viewport", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -24}, {-32, -96});
    AddImage(view, nullptr, Color(0.9f, 0.93f, 0.97f, 1), false);
    view->gameObject()->AddComponent<RectMask2D>();
    g.scroll = view->gameObject()->AddComponent<ScrollRect>();
    g.scroll->SetHorizontal(false);
    // Starts with no height and hangs from the viewport's top edge, so it grows downwards and the
    // first row is visible at the start.
    RectTransform* content = Node(view, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    Column(content, {10, 10, 10, 10}, 8);
    auto* fitter = content->gameObject()->AddComponent<ContentSizeFitter>();
    // Takes the height from the rows: ten of 56, nine gaps of 8 and 20 of padding make 652, more
    // than the 424 of the viewport, so there is something to scroll.
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    g.scroll->SetContent(content);
    const char* names[] = {"Bill", "Gold bar"};
    // One entry for each pass of the loop below; its limit of 10 has to change with this list.
    const int counts[] = {12, 3, 48, 7, 150, 1, 20, 9, 66, 5};
    for (int i = 0; i < 10; ++i) {
        RectTransform* row = Row(content, "Row", 56);
        AddImage(row, art.panel, i % 2 ? Color(1, 0.97f, 0.88f, 1) : Color(0.92f, 1, 0.92f, 1), true)->SetRaycastTarget(true);
        // Even rows are bills and odd rows gold bars, in step with the name and the row colour:
        // row 0 is "Bill" with 12, row 1 "Gold bar" with 3. The icon takes no pointer hits, so
        // they reach the row behind it.
        AddImage(Node(row, "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {8, 0}, {48, 48}), i % 2 ? art.gold : art.bill,
                 Color::White(), false)
            ->SetRaycastTarget(false);
        AddText(Node(row, "Name", {0, 0}, {1, 1}, {0, 0.5f}, {66, 0}, {-140, 0}), names[i % 2], 22, kInk);
        AddText(Node(row, "Count", {1, 0}, {1, 1}, {1, 0.5f}, {-12, 0}, {80, 0}), fmt::format("\u00d7 {}", counts[i]), 22,
                kInk, TextAnchor::MiddleRight);
    }
}

void Japanese(UiGallery& g, RectTransform* canvas, const Art& art) {
    RectTransform* panel = Panel(canvas, art, "Japanese", {1, 1}, {-24, -84}, {400, 210});
    Column(panel, {22, 22, 16, 16}, 6);
    g.japanese = AddText(Row(panel, "Title", 36), "\u30c7\u30d0\u30c3\u30b0\u30e1\u30cb\u30e5\u30fc", 28, kInk);
    AddText(Row(panel, "Group", 28), "\u25a0\u30a2\u30a4\u30c6\u30e0", 22, kInk);
    AddText(Row(panel, "Row", 28), "  \u521d\u671f\u914d\u7f6e\u30a2\u30a4\u30c6\u30e0\u6570  <color=#1a7f37>30</color>", 22, kInk);
    RectTransform* restart = Row(panel, "Restart", 46);
    AddImage(restart, art.button, Color(1, 0.86f, 0.6f, 1), true);
    restart->gameObject()->AddComponent<Button>();
    AddText(Fill(restart, "Label"), "\u8a2d\u5b9a\u3092\u53cd\u6620\u3057\u3066\u518d\u8d77\u52d5", 22, kInk, TextAnchor::MiddleCenter);
}

void PlayerItems(RectTransform* canvas, const Art& art) {
    RectTransform* row = Node(canvas, "PlayerItems", {0, 0}, {0, 0}, {0, 0}, {24, 24}, {300, 64});
    // The layout group places the items side by side. With forced expansion off, they keep their
    // preferred width: two of 130 and a gap of 12 take 272 of the 300.
    auto* h = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    h->SetSpacing(12);
    h->SetChildForceExpandWidth(false);
    h->SetChildControlHeight(true);
    struct Entry {
        std::shared_ptr<Sprite> icon;
        const char* count;
    };
    // The braced list lives until the loop ends, so the references to its entries stay valid.
    for (const Entry& e : {Entry{art.bill, "12"}, Entry{art.gold, "3"}}) {
        RectTransform* item = RectTransform::Create("Item", row);
        item->gameObject()->AddComponent<LayoutElement>()->SetPreferredWidth(130);
        AddImage(item, art.panel, Color(0.15f, 0.18f, 0.24f, 0.85f), true);
        AddImage(Node(item, "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {6, 0}, {54, 54}), e.icon, Color::White(), false);
        // Begins 6 past the icon, which covers 6 to 60, and is 72 narrower than the item: 66 to
        // 124 in an item 130 wide.
        AddText(Node(item, "Count", {0, 0}, {1, 1}, {0, 0.5f}, {66, 0}, {-72, 0}), e.count, 28, Color::White());
    }
}

// Registers a drawer that submits the whole log window anew each time it is called. The lines must
// outlive this function and keep their changes between frames, so the drawer shares ownership of
// them.
void GuiWindow(UiGallery& g) {
    auto lines = std::make_shared<std::vector<std::string>>(std::vector<std::string>{
        "LogName: BasicLog",
        "=========================================================",
        "Stage 5 loaded",
        "<color=yellow>Slow frame: 41 ms</color>",
        "<color=red>Request failed: 503</color>",
        "\u8a2d\u5b9a\u3092\u53cd\u6620\u3057\u307e\u3057\u305f (<color=#66ccff>rich</color> text)",
    });
    g.gui = ImGuiLayer::Get().AddDrawer([lines] {
        ImGuiIO& io = ImGui::GetIO();
        // The pivot (1, 1) makes this the position of the window's bottom right corner, 24 in from
        // the display's. On a 1280x720 display the corner is at 1256, 696 and the 420 by 260
        // window begins at 836, 436. ImGuiCond_Always repeats this each frame, so the window
        // follows a resize and cannot be dragged away.
        ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 24, io.DisplaySize.y - 24), ImGuiCond_Always, ImVec2(1, 1));
        ImGui::SetNextWindowSize(ImVec2(420, 260), ImGuiCond_Always);
        ImGui::Begin("\u30ed\u30b0 / Log (immediate mode)", nullptr, ImGuiWindowFlags_NoCollapse);
        for (const auto& l : *lines) Gui::RichText(l);
        ImGui::Separator();
        // Keeps the two heading lines. The list starts with six and otherwise only grows, so this
        // never adds empty ones. Both buttons change the list after the loop above has finished
        // with it, so a change shows on the next frame.
        if (ImGui::Button("Reset", ImVec2(78, 38))) lines->resize(2);
        ImGui::SameLine();
        if (ImGui::Button("Add", ImVec2(78, 38))) lines->push_back("<color=yellow>warning</color> added");
        // ImGui wants End for each Begin, whatever Begin returned.
        ImGui::End();
    });
}

}  // namespace

// The pointers in the result refer to components owned by their game objects, so they are good
// only as long as those objects live.
UiGallery UiGallery::Build(const std::string& contentRoot, Camera* uiCamera) {
    UiGallery g;
    Art art = LoadArt(contentRoot);
    RectTransform* canvasRt = RectTransform::Create("UiGallery");
    g.canvas = canvasRt->gameObject()->AddComponent<Canvas>();
    if (uiCamera) {
        g.canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
        g.canvas->SetWorldCamera(uiCamera);
        g.canvas->SetPlaneDistance(10);
    }
    auto* scaler = canvasRt->gameObject()->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    // The sizes in this file are in units of a 1280x720 screen. At 1920x1080 both ratios are 1.5,
    // so the 420 wide panel covers 630 pixels.
    scaler->SetReferenceResolution({1280, 720});
    scaler->SetMatchWidthOrHeight(0.5f);
    // Everything sits in a safe-area panel, as on a phone with a notch.
    RectTransform* safe = Fill(canvasRt, "SafeArea");
    // The component sits on the canvas and adjusts the panel. Whatever has to keep clear of the
    // screen's cut-outs must therefore be a child of `safe`, not of the canvas.
    canvasRt->gameObject()->AddComponent<SafeArea>()->SetPanel(safe);

    RectTransform* title = Node(safe, "Title", {0, 1}, {1, 1}, {0.5f, 1}, {0, -18}, {-48, 50});
    AddText(title, "Tarn UI sample: <color=#ffd166>widgets</color>, <color=#06d6a0>layout</color> and <color=#ef476f>rich text</color>",
            34, Color::White(), TextAnchor::MiddleCenter);
    Controls(g, safe, art);
    Items(g, safe, art);
    Japanese(g, safe, art);
    PlayerItems(safe, art);
    GuiWindow(g);
    return g;
}

}  // namespace Engine::UI
