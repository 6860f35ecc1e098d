// Layout runs only for canvases whose layout changed. Each case changes one layout input and
// checks that the next frame shows exactly what a full layout of the same state gives, and that
// a canvas nobody touched is not laid out again.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Texture2D.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/CanvasScaler.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/Layout.h"
#include "tarn/engine/ui/LayoutGroup.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/SafeArea.h"
#include "tarn/engine/ui/Sprite.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/engine/ui/UiSystem.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

constexpr float kDt = 1.f / 60;

// The layout cases depend on the sprite's size, so the pixels are not filled in.
std::shared_ptr<Sprite> SolidSprite(int w, int h) {
    return Sprite::FromTexture(std::make_shared<Texture2D>(w, h));
}

// Two canvases: "Main" with a safe-area panel holding a fitted list (a text, an image and two
// boxes) and a free element, and "Other", which the cases leave alone.
struct Ui {
    // The first member, so it is created before the scene objects and destroyed last. The pointers
    // below refer to objects in its scene and own nothing.
    Runtime rt;
    Canvas* main = nullptr;
    Canvas* other = nullptr;
    CanvasScaler* scaler = nullptr;
    RectTransform* panel = nullptr;
    RectTransform* list = nullptr;
    VerticalLayoutGroup* group = nullptr;
    ContentSizeFitter* fitter = nullptr;
    Text* label = nullptr;
    UI::Image* icon = nullptr;
    RectTransform* boxA = nullptr;
    RectTransform* boxB = nullptr;
    LayoutElement* boxAElement = nullptr;
    RectTransform* free = nullptr;

    Ui() {
        rt.StartFirstScene("Test");
        Screen::SetPlatformSize(800, 600);
        // Set after the screen size, because a new size drops the old safe area. It covers the
        // whole screen, so the panel starts as large as the canvas.
        Screen::SetSafeArea({0, 0, 800, 600});
        auto* root = RectTransform::Create("Main");
        main = root->gameObject()->AddComponent<Canvas>();
        scaler = root->gameObject()->AddComponent<CanvasScaler>();
        scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        // Equal to the screen size, so the scale factor starts at 1 and canvas units are pixels
        // until a case changes one of the two.
        scaler->SetReferenceResolution({800, 600});

        panel = RectTransform::Create("Panel", root);
        panel->gameObject()->AddComponent<SafeArea>();

        list = RectTransform::Create("List", panel);
        // Anchor and pivot are both at the top left, so the list grows downwards when its height
        // changes and its top edge stays in place.
        list->SetAnchors({0, 1}, {0, 1});
        list->SetPivot({0, 1});
        // The width of 200 is what makes long text wrap. The height is a starting value that the
        // fitter replaces.
        list->SetSizeDelta({200, 10});
        group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
        group->SetSpacing(4);
        // Without forced expansion the children do not share out spare height, so a changed
        // preferred height shows in the result.
        group->SetChildForceExpandHeight(false);
        fitter = list->gameObject()->AddComponent<ContentSizeFitter>();
        // The height follows the content: 30 and 50 for the boxes, three gaps of 4, and the label
        // and the icon.
        fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);

        auto* labelRect = RectTransform::Create("Label", list);
        label = labelRect->gameObject()->AddComponent<Text>();
        label->SetText("Short");
        label->SetFontSize(20);
        auto* iconRect = RectTransform::Create("Icon", list);
        icon = iconRect->gameObject()->AddComponent<UI::Image>();
        icon->SetSprite(SolidSprite(32, 32));
        boxA = Box("BoxA", 30, &boxAElement);
        boxB = Box("BoxB", 50);

        free = RectTransform::Create("Free", root);
        free->SetSizeDelta({40, 40});
        free->SetAnchoredPosition({100, -50});

        auto* otherRoot = RectTransform::Create("Other");
        other = otherRoot->gameObject()->AddComponent<Canvas>();
        other->SetSortingOrder(1);
        auto* badge = RectTransform::Create("Badge", otherRoot);
        badge->SetSizeDelta({60, 20});
        // A layout group gives this canvas layout work of its own, so its pass count would be a
        // real sign of needless work.
        badge->gameObject()->AddComponent<HorizontalLayoutGroup>();
        RectTransform::Create("Dot", badge);
        // Cases start from a quiet state, so passes counted later come from their own change.
        Settle();
    }

    // Appends a box to the end of the list. The caller may pass a pointer to receive the layout
    // element when it needs to change it later.
    RectTransform* Box(const char* name, float height, LayoutElement** element = nullptr) {
        auto* r = RectTransform::Create(name, list);
        auto* le = r->gameObject()->AddComponent<LayoutElement>();
        le->SetPreferredHeight(height);
        if (element) *element = le;
        return r;
    }

    // Steps until no canvas is laid out any more (layouts may take a second pass to settle).
    void Settle() {
        for (int i = 0; i < 5; ++i) {
            // The two counts are added up, so an unchanged sum after a step means that neither
            // canvas was laid out in it. Five steps without such a quiet one count as a layout
            // that keeps triggering itself.
            int before = main->layoutPasses() + other->layoutPasses();
            rt.Step(kDt);
            if (main->layoutPasses() + other->layoutPasses() == before) return;
        }
        ADD_FAILURE() << "layout does not settle";
    }

    // World corners of every element of the main canvas, by name.
    std::map<std::string, std::array<Vector3, 4>> Snapshot() const {
        // Elements are keyed by name, so names within the main canvas have to be unique; a second
        // element of the same name would replace the first.
        std::map<std::string, std::array<Vector3, 4>> out;
        for (auto* r : main->GetComponentsInChildren<RectTransform>(true)) {
            std::array<Vector3, 4> c;
            r->GetWorldCorners(c);
            out[r->Name()] = c;
        }
        return out;
    }
};

// Compares two snapshots with a tolerance of 0.001 units per corner. On a difference it puts the
// name of the element, or the kind of mismatch, in the last argument; on a match that argument is
// left alone.
bool Near(const std::map<std::string, std::array<Vector3, 4>>& a, const std::map<std::string, std::array<Vector3, 4>>& b,
          std::string& where) {
    // With equal sizes, finding each name of the first map in the second is enough to know that
    // the names are the same. A created or destroyed element already counts as a difference here.
    if (a.size() != b.size()) {
        where = "different elements";
        return false;
    }
    for (auto& [name, corners] : a) {
        auto it = b.find(name);
        if (it == b.end()) {
            where = name + " missing";
            return false;
        }
        for (int i = 0; i < 4; ++i)
            if (glm::length(corners[i] - it->second[i]) > 1e-3f) {
                where = name;
                return false;
            }
    }
    return true;
}

// One change to a fresh scene and what it should affect. A change may step the Runtime itself when
// it has two stages; the test adds the step that is judged.
struct Case {
    const char* name;
    std::function<void(Ui&)> change;
    bool movesSomething = true;   // the change shows in some rectangle
    bool touchesOther = false;    // screen-wide inputs reach every canvas
};

const Case kCases[] = {
    {"anchors", [](Ui& u) { u.free->SetAnchors({0, 0}, {0.5f, 0.5f}); }},
    {"pivot", [](Ui& u) { u.free->SetPivot({0, 0}); }},
    {"size", [](Ui& u) { u.free->SetSizeDelta({70, 20}); }},
    {"size of a group", [](Ui& u) { u.list->SetSizeDelta({260, 10}); }},
    {"anchored position", [](Ui& u) { u.free->SetAnchoredPosition({10, 10}); }},
    {"anchored position of a group child (placed back)", [](Ui& u) { u.boxA->SetAnchoredPosition({300, 300}); }, false},
    {"transform of a group child moved from outside (placed back)",
     [](Ui& u) { u.boxA->transform()->SetLocalPosition({300, 300, 0}); }, false},
    {"local position", [](Ui& u) { u.free->SetLocalPosition({-20, 30, 0}); }},
    {"scale", [](Ui& u) { u.list->SetLocalScale({2, 2, 1}); }},
    {"layout values written at once", [](Ui& u) { u.list->SetLayoutValues({0, 0}, {0, 0}, {0, 0}, {300, 10}); }},
    {"reparent out of the list", [](Ui& u) { u.boxA->transform()->SetParent(u.panel->transform(), false); }},
    {"reparent into the list", [](Ui& u) { u.free->transform()->SetParent(u.list->transform(), false); }},
    {"sibling order", [](Ui& u) { u.boxB->transform()->SetAsFirstSibling(); }},
    {"deactivate a child", [](Ui& u) { u.boxA->gameObject()->SetActive(false); }},
    {"reactivate a child changed while inactive",
     [](Ui& u) {
         // The steps in between matter: the height changes from 30 to 70 in a frame where the box
         // is inactive and takes no part in the layout. Activating it has to bring in the new
         // height, not the one from before.
         u.boxA->gameObject()->SetActive(false);
         u.rt.Step(kDt);
         u.boxAElement->SetPreferredHeight(70);
         u.rt.Step(kDt);
         u.boxA->gameObject()->SetActive(true);
     }},
    {"disable a layout element", [](Ui& u) { u.boxAElement->SetEnabled(false); }},
    {"disable the group", [](Ui& u) { u.group->SetEnabled(false); u.boxA->SetSizeDelta({5, 5}); }},
    {"disable a text", [](Ui& u) { u.label->SetEnabled(false); }},
    {"new child", [](Ui& u) { u.Box("BoxC", 40); }},
    {"destroyed child", [](Ui& u) { Destroy(u.boxB->gameObject()); }},
    {"component added", [](Ui& u) { u.boxB->gameObject()->AddComponent<LayoutElement>()->SetPreferredHeight(90); }},
    {"text content", [](Ui& u) {
         // Too long for one line in a list 200 wide, so the label gets taller and pushes the icon
         // and boxes down.
         u.label->SetText("A much longer label that has to wrap over several lines of the list");
     }},
    {"font size", [](Ui& u) { u.label->SetFontSize(40); }},
    {"line spacing", [](Ui& u) { u.label->SetText("Two\nlines"); u.rt.Step(kDt); u.label->SetLineSpacing(2); }},
    {"sprite", [](Ui& u) { u.icon->SetSprite(SolidSprite(64, 96)); }},
    {"image type", [](Ui& u) {
         // The new sprite is laid out in a step of its own. The type change then has to trigger
         // the last layout by itself and cannot ride along with the sprite change.
         u.icon->SetSprite(Sprite::FromTexture(std::make_shared<Texture2D>(64, 64), {8, 8, 8, 8}));
         u.rt.Step(kDt);
         u.icon->SetType(UI::Image::Type::Sliced);
     }},
    {"spacing", [](Ui& u) { u.group->SetSpacing(20); }},
    {"padding", [](Ui& u) { u.group->SetPadding({5, 5, 12, 3}); }},
    {"preferred height", [](Ui& u) { u.boxAElement->SetPreferredHeight(5); }},
    {"fit mode", [](Ui& u) { u.fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize); }},
    {"scaler reference", [](Ui& u) { u.scaler->SetReferenceResolution({400, 300}); }},
    {"scaler pixels per unit", [](Ui& u) { u.scaler->SetReferencePixelsPerUnit(50); }},
    {"screen size", [](Ui& u) { Screen::SetPlatformSize(720, 1280); }, true, true},
    {"safe area", [](Ui& u) { Screen::SetSafeArea({0, 40, 800, 520}); }, true, true},
};

// GoogleTest finds this by argument lookup in the namespace of the type and prints the name of the
// case instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LayoutPassTest : public ::testing::TestWithParam<Case> {};

TEST_P(LayoutPassTest, NextFrameMatchesAFullLayoutAndLeavesOtherCanvasesAlone) {
    const Case& c = GetParam();
    Ui u;
    auto before = u.Snapshot();
    // Taken before the change, so steps made inside the change and while settling count against
    // the other canvas too.
    int otherPasses = u.other->layoutPasses();

    c.change(u);
    // Exactly one step: the snapshot after it must already be final. Settling first would hide a
    // layout that arrives a frame late.
    u.rt.Step(kDt);
    auto next = u.Snapshot();
    // Lets leftover passes finish, so the forced layout below starts from rest and serves as the
    // reference.
    u.Settle();

    // Whatever the change, a full layout from scratch must not tell a different story.
    u.main->SetLayoutDirty();
    u.Settle();
    std::string where;
    EXPECT_TRUE(Near(next, u.Snapshot(), where)) << "stale after one frame: " << where;
    // Guards against a case that proves nothing: if the change had no visible effect, a layout
    // that was never updated would pass the comparison above.
    if (c.movesSomething) EXPECT_FALSE(Near(before, next, where)) << "the change moved nothing";
    else EXPECT_TRUE(Near(before, next, where)) << "not placed back: " << where;
    // Screen size and safe area reach both canvases, so the count is not compared for them.
    if (!c.touchesOther) EXPECT_EQ(u.other->layoutPasses(), otherPasses);
}

// Runs the test once for each entry of the table, with a name built from the entry's own.
INSTANTIATE_TEST_SUITE_P(OneInputAtATime, LayoutPassTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string n;
                             // Test names may hold only letters, digits and underscores, so "size
                             // of a group" becomes "size_of_a_group". Names have to stay different
                             // after the replacement. The cast is needed because isalnum is
                             // undefined for negative char values.
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST(LayoutPassSettledTest, UntouchedCanvasesAreNotLaidOutAgain) {
    Ui u;
    // The constructor has already settled the layout, so these counts are a stable baseline.
    int main = u.main->layoutPasses(), other = u.other->layoutPasses();
    // Setting values to what they already are, reading layout and drawing change nothing.
    u.free->SetAnchoredPosition(u.free->anchoredPosition());
    // These values repeat what the constructor set: the text "Short", a height of 30 and a spacing
    // of 4. If a default there changes, change it here as well, or the setter makes a real change.
    u.label->SetText("Short");
    u.boxAElement->SetPreferredHeight(30);
    u.group->SetSpacing(4);
    (void)u.label->preferredHeight();
    // Building the draw data reads the layout and must not mark it as changed.
    UiSystem::Get().BuildDrawData();
    u.rt.StepFrames(10);
    EXPECT_EQ(u.main->layoutPasses(), main);
    EXPECT_EQ(u.other->layoutPasses(), other);

    // A changed canvas is laid out again; only it.
    u.label->SetText("Longer than before");
    u.rt.Step(kDt);
    // Greater rather than one more, since a change may need a second pass to settle.
    EXPECT_GT(u.main->layoutPasses(), main);
    EXPECT_EQ(u.other->layoutPasses(), other);
}

TEST(LayoutPassSettledTest, CanvasEnabledAgainIsLaidOutForWhatChangedMeanwhile) {
    Ui u;
    u.main->SetEnabled(false);
    // A step with the canvas disabled, so that the changes below fall in a time when it is not
    // being laid out.
    u.rt.Step(kDt);
    u.boxAElement->SetPreferredHeight(100);
    // A second kind of change: the box height belongs to one element, while the screen size
    // affects the scale and size of the whole canvas. Both have to be caught up on.
    Screen::SetPlatformSize(1280, 720);
    u.rt.Step(kDt);
    u.main->SetEnabled(true);
    // One step after enabling has to be enough, as for the cases above; the forced layout that
    // follows gives the reference.
    u.rt.Step(kDt);
    auto next = u.Snapshot();
    u.main->SetLayoutDirty();
    u.Settle();
    std::string where;
    EXPECT_TRUE(Near(next, u.Snapshot(), where)) << where;
}

}  // namespace
