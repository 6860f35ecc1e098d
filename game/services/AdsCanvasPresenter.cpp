/*
 * Draws the local network's adverts as ordinary UI on one canvas of its own, which the first show
 * call builds and later ones reuse. The canvas holds a banner strip and a full-screen panel, both
 * created hidden. Showing stores the caller's functions and activates the part; hiding clears the
 * functions and deactivates it. The buttons are wired once and look up the stored function at the
 * moment of the click. A click only reports to the caller, who decides whether to hide the advert.
 */
#include "tarn/game/services/AdsCanvasPresenter.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/render/RenderSystem.h"
#include "tarn/engine/render/Surface.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/CanvasScaler.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Text.h"

#include <algorithm>

namespace Tarn {

namespace {
using Engine::Color;
using Engine::RectTransform;
using Engine::Vector2;
namespace UI = Engine::UI;

const Color kCard{1, 1, 1, 1};
const Color kBackdrop{0, 0, 0, 0.8f};
const Color kInk{0.1f, 0.12f, 0.18f, 1};
const Color kMuted{0.42f, 0.46f, 0.54f, 1};
const Color kCloseColour{0.2f, 0.22f, 0.28f, 0.9f};
const Color kIconColour{0.96f, 0.45f, 0.38f, 1};
const Color kAction{0.18f, 0.62f, 0.33f, 1};
const Color kSky{0.55f, 0.78f, 0.98f, 1};
const Color kHill{0.45f, 0.76f, 0.38f, 1};
const Color kSun{1.f, 0.82f, 0.3f, 1};
const Color kBadge{0.98f, 0.77f, 0.25f, 1};

// Equal anchors make size the real size of the node. Where the anchors stretch, size is added to
// the parent's extent, so a width of -48 inside the 640-wide panel gives 592, and {0, 0} between
// opposite corners fills the parent.
RectTransform* Node(RectTransform* parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                    Vector2 position, Vector2 size) {
    auto* r = RectTransform::Create(name, parent);
    r->SetLayoutValues(anchorMin, anchorMax, pivot, size);
    r->SetAnchoredPosition(position);
    return r;
}

UI::Image* AddImage(RectTransform* r, Color colour) {
    auto* image = r->gameObject()->AddComponent<UI::Image>();
    image->SetColor(colour);
    return image;
}

// The handler may end the ad, which clears the stored function: call a copy.
void Call(const std::function<void()>& handler) {
    // The copy keeps the running function alive even when HideBanner or HideFullScreen empties the
    // member during the call.
    auto copy = handler;
    if (copy) copy();
}

UI::Text* AddText(RectTransform* r, std::string text, int size) {
    auto* t = r->gameObject()->AddComponent<UI::Text>();
    t->SetText(std::move(text));
    t->SetFontSize(size);
    t->SetColor(kInk);
    t->SetAlignment(UI::TextAnchor::MiddleCenter);
    // Text takes no touches, so a label does not get in the way of the button it lies on.
    t->SetRaycastTarget(false);
    return t;
}
// The small "Ad" mark every advert carries in a corner.
void AddBadge(RectTransform* parent, Vector2 corner, Vector2 offset) {
    // The corner serves as both anchors and as pivot, so the offset is measured from that corner:
    // {0, 1} with {4, -4} puts the badge 4 units right of and 4 below the top left.
    RectTransform* badge = Node(parent, "AdBadge", corner, corner, corner, offset, {50, 30});
    AddImage(badge, kBadge);
    AddText(Node(badge, "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "Ad", 20);
}
}  // namespace

// A notched phone's home indicator (or a camera cut-out at the top) lies outside the safe area:
// the advert sits just inside it, on the game's strip that reaches under the inset, so the player
// can read and tap it. Followed every frame, as a turn of the phone moves the insets.
class AdBannerSafeArea final : public Engine::Component {
public:
    bool top = false;

    // Converts the inset from pixels to canvas units. On a screen 2400 high with the safe area
    // ending at 2300, the top inset is 100 pixels; at scale factor 2 the strip moves down 50
    // units. A bottom inset moves it up instead.
    void Apply() {
        auto* rect = GetComponent<RectTransform>();
        auto* canvas = rect ? rect->gameObject()->GetComponentInParent<Engine::Canvas>(true) : nullptr;
        // Without a canvas, or before it has a usable scale, the strip stays put and there is no
        // division by zero.
        if (!canvas || canvas->scaleFactor() <= 0) return;
        const Engine::Rect safe = Engine::Screen::safeArea();
        const float insetPx = top ? static_cast<float>(Engine::Screen::height()) - safe.yMax() : safe.y;
        const float units = std::max(insetPx, 0.f) / canvas->scaleFactor();
        const Vector2 wanted{0, top ? -units : units};
        // Written only on a change, so the check made each frame does not touch the layout
        // needlessly.
        if (rect->anchoredPosition() != wanted) rect->SetAnchoredPosition(wanted);
    }

protected:
    void LateUpdate() override { Apply(); }
};

AdsCanvasPresenter::~AdsCanvasPresenter() {
    // The presenter may outlive the engine's runtime, and then there is no scene left to destroy
    // the canvas in.
    if (Engine::Runtime::TryCurrent() && root) Engine::Destroy(root.Get());
}

// True only when drawing goes to a real window; without a render system or surface there is nobody
// to click.
bool AdsCanvasPresenter::IsInteractive() const {
    Engine::RenderSystem* rs = Engine::RenderSystem::Active();
    return rs && rs->surface() && rs->surface()->isWindow();
}

// Builds the whole tree once and keeps pointers to the parts that change later. Siblings added
// later are drawn over earlier ones, so the order of creation matters.
void AdsCanvasPresenter::Build() {
    if (root) return;
    // Reference units of a portrait phone; "expand" keeps the strip inside any screen.
    RectTransform* canvasRect = RectTransform::Create(ObjectName);
    auto* canvas = canvasRect->gameObject()->AddComponent<Engine::Canvas>();
    canvas->SetSortingOrder(SortingOrder);
    auto* scaler = canvasRect->gameObject()->AddComponent<UI::CanvasScaler>();
    scaler->SetUiScaleMode(UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({750, 1334});
    // The smaller of the two ratios sets the scale. A 1080 x 2400 screen gives 1.44 by width and
    // about 1.8 by height, so 1.44 is used and the canvas is 750 wide and about 1667 high, never
    // below the reference size.
    scaler->SetScreenMatchMode(UI::CanvasScaler::ScreenMatchMode::Expand);
    root = canvasRect->gameObject();
    Engine::DontDestroyOnLoad(root.Get());

    // The standard banner is 320 × 50; twice that in reference units. Drawn like a real one: a
    // badge, an app icon, a name with a line under it and an install button.
    RectTransform* strip = Node(canvasRect, "Banner", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {640, 100});
    AddImage(strip, kCard);
    bannerButton = strip->gameObject()->AddComponent<UI::Button>();
    bannerButton->onClick().Add([this] { Call(onBannerClicked); });
    AddImage(Node(strip, "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {14, 0}, {76, 76}), kIconColour);
    // Centred on the icon: 14 + 38 and 34 + 18 both give 52.
    AddImage(Node(strip, "IconMark", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {34, 0}, {36, 36}), kCard);
    // The label starts at 106 and is 640 - 300 = 340 wide, so it ends at 446, clear of the install
    // button, which begins at 640 - 14 - 150 = 476.
    auto* name = AddText(Node(strip, "Label", {0, 0.5f}, {1, 0.5f}, {0, 0.5f}, {106, 16}, {-300, 40}), "Garden Blocks", 30);
    name->SetAlignment(UI::TextAnchor::MiddleLeft);
    auto* line = AddText(Node(strip, "Line", {0, 0.5f}, {1, 0.5f}, {0, 0.5f}, {106, -20}, {-300, 30}), "Free puzzle game", 22);
    line->SetAlignment(UI::TextAnchor::MiddleLeft);
    line->SetColor(kMuted);
    RectTransform* install = Node(strip, "Install", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-14, 0}, {150, 60});
    AddImage(install, kAction);
    AddText(Node(install, "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "Install", 28)->SetColor(kCard);
    AddBadge(strip, {0, 1}, {4, -4});
    bannerSafeArea = strip->gameObject()->AddComponent<AdBannerSafeArea>();
    banner = strip->gameObject();
    bannerRect = strip;
    banner->SetActive(false);

    RectTransform* screen = Node(canvasRect, "FullScreen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    AddImage(screen, kBackdrop);  // catches every touch meant for the game below
    RectTransform* panel = Node(screen, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 1000});
    AddImage(panel, kCard);
    // The whole panel is the click area; the play button below is only drawn and has no handler of
    // its own.
    adButton = panel->gameObject()->AddComponent<UI::Button>();
    adButton->onClick().Add([this] { Call(onAdClicked); });
    // The picture: a sky, a hill and a sun, the way an advert shows its game.
    RectTransform* picture = Node(panel, "Image", {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-48, 560});
    AddImage(picture, kSky);
    AddImage(Node(picture, "Hill", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 190}), kHill);
    AddImage(Node(picture, "Sun", {1, 1}, {1, 1}, {1, 1}, {-60, -60}, {110, 110}), kSun);
    AddImage(Node(picture, "Block1", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-70, 190}, {100, 100}), kIconColour);
    AddImage(Node(picture, "Block2", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {40, 190}, {100, 100}), kAction);
    // The first two blocks stand on the hill, whose height is 190. This one rests on top of them
    // at 190 + 100 = 290, and -15 is the middle between their positions -70 and 40.
    AddImage(Node(picture, "Block3", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-15, 290}, {100, 100}), kSun);
    title = AddText(Node(panel, "Title", {0, 1}, {1, 1}, {0.5f, 1}, {0, -610}, {-48, 70}), "Advertisement", 46);
    AddText(Node(panel, "Body", {0, 1}, {1, 1}, {0.5f, 1}, {0, -690}, {-48, 50}), "Garden Blocks: stack, match and grow", 28)
        ->SetColor(kMuted);
    RectTransform* play = Node(panel, "Play", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 48}, {420, 110});
    AddImage(play, kAction);
    AddText(Node(play, "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "Play now", 44)->SetColor(kCard);
    AddBadge(panel, {0, 1}, {36, -36});
    // Added after the picture and the title, so it lies above the panel's own click area.
    RectTransform* close = Node(panel, "Close", {1, 1}, {1, 1}, {1, 1}, {-36, -36}, {76, 76});
    AddImage(close, kCloseColour);
    closeButton = close->gameObject()->AddComponent<UI::Button>();
    closeButton->onClick().Add([this] { Call(onClose); });
    AddText(Node(close, "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "X", 40)->SetColor(kCard);
    fullScreen = screen->gameObject();
    fullScreen->SetActive(false);
}

void AdsCanvasPresenter::ShowBanner(Engine::AdBannerPosition position, std::function<void()> onClicked) {
    Build();
    onBannerClicked = std::move(onClicked);
    // One value sets anchors and pivot together: 1 hangs the strip from the top edge, 0 stands it
    // on the bottom edge.
    float y = position == Engine::AdBannerPosition::Top ? 1.f : 0.f;
    bannerRect->SetLayoutValues({0.5f, y}, {0.5f, y}, {0.5f, y}, {640, 100});
    bannerSafeArea->top = position == Engine::AdBannerPosition::Top;
    // Applied before the strip becomes visible, so it does not appear under the inset until the
    // next LateUpdate.
    bannerSafeArea->Apply();
    banner->SetActive(true);
}

void AdsCanvasPresenter::HideBanner() {
    onBannerClicked = nullptr;
    // Hiding is allowed before anything has been built.
    if (banner) banner->SetActive(false);
}

// A second call while an advert is up replaces both functions, and the earlier ones are not
// called.
void AdsCanvasPresenter::ShowFullScreen(FullScreenKind kind, std::function<void()> onCloseClicked,
                                        std::function<void()> onClicked) {
    Build();
    onClose = std::move(onCloseClicked);
    onAdClicked = std::move(onClicked);
    title->SetText(kind == FullScreenKind::Interstitial ? "Advertisement" : "Rewarded video");
    fullScreen->SetActive(true);
}

// The functions are dropped first, so nothing the last caller captured is kept alive by a hidden
// advert.
void AdsCanvasPresenter::HideFullScreen() {
    onClose = nullptr;
    onAdClicked = nullptr;
    if (fullScreen) fullScreen->SetActive(false);
}

}  // namespace Tarn
