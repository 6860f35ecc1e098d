#pragma once
#include <functional>

#include "tarn/engine/core/Object.h"
#include "tarn/engine/services/AdsPresenter.h"

namespace Engine {
class GameObject;
class RectTransform;
namespace UI {
class Button;
class Text;
}  // namespace UI
}  // namespace Engine

namespace Tarn {

class AdBannerSafeArea;

// Draws the local ad network's ads with the UI toolkit on a canvas above everything: a strip at
// the bottom (or top) of the screen for the banner, and a full-screen panel with a close button
// for interstitials and rewarded videos. The canvas is a persistent object made on first use.
class AdsCanvasPresenter final : public Engine::AdsPresenter {
public:
    static constexpr const char* ObjectName = "AdNetworkOverlay";
    static constexpr int SortingOrder = 30000;

    ~AdsCanvasPresenter() override;

    void ShowBanner(Engine::AdBannerPosition position, std::function<void()> onClicked) override;
    void HideBanner() override;
    void ShowFullScreen(FullScreenKind kind, std::function<void()> onCloseClicked,
                        std::function<void()> onAdClicked) override;
    void HideFullScreen() override;
    // A window is open, so a player can press the close button.
    bool IsInteractive() const override;

    // The drawn parts, for tests and tools (null until first shown).
    Engine::GameObject* Banner() const { return banner.Get(); }
    Engine::GameObject* FullScreen() const { return fullScreen.Get(); }
    Engine::UI::Button* BannerButton() const { return bannerButton.Get(); }
    Engine::UI::Button* CloseButton() const { return closeButton.Get(); }
    Engine::UI::Button* AdButton() const { return adButton.Get(); }
    Engine::UI::Text* Title() const { return title.Get(); }

private:
    void Build();

    Engine::Ref<Engine::GameObject> root;
    Engine::Ref<Engine::GameObject> banner;
    Engine::Ref<Engine::RectTransform> bannerRect;
    Engine::Ref<AdBannerSafeArea> bannerSafeArea;
    Engine::Ref<Engine::GameObject> fullScreen;
    Engine::Ref<Engine::UI::Button> bannerButton;
    Engine::Ref<Engine::UI::Button> closeButton;
    Engine::Ref<Engine::UI::Button> adButton;
    Engine::Ref<Engine::UI::Text> title;
    std::function<void()> onBannerClicked, onClose, onAdClicked;
};

}  // namespace Tarn
