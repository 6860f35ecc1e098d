#pragma once
#include <functional>

#include "tarn/engine/services/AdNetwork.h"

namespace Engine {

// What the local ad network draws: a strip for the banner and a full-screen ad with a close
// button. The engine layer below the UI cannot draw, so whoever owns a UI gives the network one.
class AdsPresenter {
public:
    enum class FullScreenKind { Interstitial = 0, RewardedVideo = 1 };

    virtual ~AdsPresenter() = default;

    // `onClicked` runs when the player presses the banner.
    virtual void ShowBanner(AdBannerPosition position, std::function<void()> onClicked) = 0;
    virtual void HideBanner() = 0;
    // `onCloseClicked` runs when the player presses the close button, `onAdClicked` when they
    // press the ad itself.
    virtual void ShowFullScreen(FullScreenKind kind, std::function<void()> onCloseClicked,
                                std::function<void()> onAdClicked) = 0;
    virtual void HideFullScreen() = 0;
    // Whether someone can press the close button (a window is open). Otherwise the network closes
    // full-screen ads by itself.
    virtual bool IsInteractive() const = 0;
};

}  // namespace Engine
