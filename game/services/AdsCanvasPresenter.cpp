#include "game/services/AdsCanvasPresenter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Surface.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Tarn {

namespace {
using Engine::Color;
using Engine::RectTransform;
using Engine::Vector2;
namespace UI = Engine::UI;

const Color kBannerColour{0.98f, 0.77f, 0.25f, 1};
const Color kBackdrop{0, 0, 0, 0.8f};
const Color kPanelColour{0.36f, 0.62f, 0.95f, 1};
const Color kInk{0.1f, 0.12f, 0.18f, 1};
const Color kCloseColour{1, 1, 1, 0.95f};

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
    auto copy = handler;
    if (copy) copy();
}

UI::Text* AddText(RectTransform* r, std::string text, int size) {
    auto* t = r->gameObject()->AddComponent<UI::Text>();
    t->SetText(std::move(text));
    t->SetFontSize(size);
    t->SetColor(kInk);
    t->SetAlignment(UI::TextAnchor::MiddleCenter);
    t->SetRaycastTarget(false);
    return t;
}
}  // namespace

AdsCanvasPresenter::~AdsCanvasPresenter() {
    if (Engine::Runtime::TryCurrent() && root) Engine::Destroy(root.Get());
}

bool AdsCanvasPresenter::IsInteractive() const {
    Engine::RenderSystem* rs = Engine::RenderSystem::Active();
    return rs && rs->surface() && rs->surface()->isWindow();
}

void AdsCanvasPresenter::Build() {
    if (root) return;
    // Reference units of a portrait phone; "expand" keeps the strip inside any screen.
    RectTransform* canvasRect = RectTransform::Create(ObjectName);
    auto* canvas = canvasRect->gameObject()->AddComponent<Engine::Canvas>();
    canvas->SetSortingOrder(SortingOrder);
    auto* scaler = canvasRect->gameObject()->AddComponent<UI::CanvasScaler>();
    scaler->SetUiScaleMode(UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({750, 1334});
    scaler->SetScreenMatchMode(UI::CanvasScaler::ScreenMatchMode::Expand);
    root = canvasRect->gameObject();
    Engine::DontDestroyOnLoad(root.Get());

    // The standard banner is 320 × 50; twice that in reference units.
    RectTransform* strip = Node(canvasRect, "Banner", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {640, 100});
    AddImage(strip, kBannerColour);
    bannerButton = strip->gameObject()->AddComponent<UI::Button>();
    bannerButton->onClick().Add([this] { Call(onBannerClicked); });
    AddText(Node(strip, "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "Test banner", 32);
    banner = strip->gameObject();
    bannerRect = strip;
    banner->SetActive(false);

    RectTransform* screen = Node(canvasRect, "FullScreen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    AddImage(screen, kBackdrop);  // catches every touch meant for the game below
    RectTransform* panel = Node(screen, "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-80, -160});
    AddImage(panel, kPanelColour);
    adButton = panel->gameObject()->AddComponent<UI::Button>();
    adButton->onClick().Add([this] { Call(onAdClicked); });
    title = AddText(Node(panel, "Title", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 60}, {0, 80}), "Advertisement", 48);
    AddText(Node(panel, "Body", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -30}, {0, 60}), "Local test ad", 30);
    RectTransform* close = Node(panel, "Close", {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {88, 88});
    AddImage(close, kCloseColour);
    closeButton = close->gameObject()->AddComponent<UI::Button>();
    closeButton->onClick().Add([this] { Call(onClose); });
    AddText(Node(close, "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "X", 44);
    fullScreen = screen->gameObject();
    fullScreen->SetActive(false);
}

void AdsCanvasPresenter::ShowBanner(Engine::AdBannerPosition position, std::function<void()> onClicked) {
    Build();
    onBannerClicked = std::move(onClicked);
    float y = position == Engine::AdBannerPosition::Top ? 1.f : 0.f;
    bannerRect->SetLayoutValues({0.5f, y}, {0.5f, y}, {0.5f, y}, {640, 100});
    bannerRect->SetAnchoredPosition({0, 0});
    banner->SetActive(true);
}

void AdsCanvasPresenter::HideBanner() {
    onBannerClicked = nullptr;
    if (banner) banner->SetActive(false);
}

void AdsCanvasPresenter::ShowFullScreen(FullScreenKind kind, std::function<void()> onCloseClicked,
                                        std::function<void()> onClicked) {
    Build();
    onClose = std::move(onCloseClicked);
    onAdClicked = std::move(onClicked);
    title->SetText(kind == FullScreenKind::Interstitial ? "Advertisement" : "Rewarded video");
    fullScreen->SetActive(true);
}

void AdsCanvasPresenter::HideFullScreen() {
    onClose = nullptr;
    onAdClicked = nullptr;
    if (fullScreen) fullScreen->SetActive(false);
}

}  // namespace Tarn
