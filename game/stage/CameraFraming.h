#pragma once
#include <functional>
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/VirtualCamera.h"

namespace Tarn {

// Screen pixels that the HUD covers along each edge; the world is framed inside what is left.
struct ScreenInsets {
    float top = 0, bottom = 0, left = 0, right = 0;
};

// Places a virtual camera on any shape of screen, looking along a fixed direction, in one of two
// ways. Following (the playing camera): the camera stays behind its target at the distance that
// draws the character a set share of the screen's height (`portraitShare`, `landscapeShare`), with
// the character in the middle of the part of the screen the HUD leaves free, so the world scrolls
// as the character walks. Framing (a stage's opening look, the result close-up): a set of world
// points and the target are kept inside that free part; on a tall screen the camera steps back
// until the width fits. Either way it rewrites the virtual camera's follow and look-at offsets
// every frame, so the rig still moves the camera (and eases with its damping).
// Following may be held to a plot of ground: the camera then stops short of showing the ground
// beyond the plot's edges (or centres the plot where it is smaller than the view), as far as the
// character stays well inside the free part of the screen.
class CameraFraming : public Engine::Component {
public:
    // The points to keep in view; an empty set (and no provider) follows the target.
    void SetArea(std::vector<Engine::Vector3> points) { area = std::move(points); }
    const std::vector<Engine::Vector3>& Area() const { return area; }
    // Asked every frame for the points instead, for an area that moves (a vehicle driving off):
    // it adds them to the list it is given (kept from frame to frame, emptied first).
    void SetAreaProvider(std::function<void(std::vector<Engine::Vector3>&)> provider) { areaProvider = std::move(provider); }
    // The ground rectangle (world x and z) the following camera keeps its view on.
    void SetPlot(const Engine::Vector2& min, const Engine::Vector2& max) {
        plotMin = min;
        plotMax = max;
        hasPlot = max.x > min.x && max.y > min.y;
    }
    void ClearPlot() { hasPlot = false; }
    // A point (of the vehicle the player delivers to, of its card) kept below the HUD's top edge,
    // with `pixelsAbove` more room over it, while the character stands near it.
    struct Upright {
        Engine::Vector3 point;
        float pixelsAbove = 0;
    };
    // Asked every frame for those points (none when unset): it adds them to the list it is given
    // (kept from frame to frame, emptied first).
    void SetKeptClearProvider(std::function<void(std::vector<Upright>&)> provider) { keptClear = std::move(provider); }
    // Asked every frame for the pixels the HUD takes (none when unset).
    void SetInsetsProvider(std::function<ScreenInsets()> provider) { insets = std::move(provider); }
    // Frames `points` (with `extra` pixels more kept free) for `seconds`, or until the first
    // touch or steering key, then follows the target.
    void StartIntro(std::vector<Engine::Vector3> points, float seconds, ScreenInsets extra = {});
    bool IsIntro() const { return introLeft > 0; }
    // While held, the look round neither runs out nor ends at a touch.
    void HoldIntro(bool hold) { introHeld = hold; }
    // Whether the camera follows the target now (rather than framing an area).
    bool IsFollowing() const { return !IsIntro() && !areaProvider && area.empty(); }

    // The camera position and view direction that frame `points` on a screen of `width` ×
    // `height` pixels with a vertical field of view of `fieldOfView` degrees, leaving `reserved`
    // free; `margin` world units of room around every point.
    struct Pose {
        Engine::Vector3 position;
        Engine::Vector3 lookAt;
    };
    static Pose Fit(const std::vector<Engine::Vector3>& points, const Engine::Quaternion& view, float fieldOfView,
                    float width, float height, const ScreenInsets& reserved, float margin, float minDistance);
    // The pose that draws an upright character `height` units tall standing at `feet` `share`
    // of the screen's height, in the middle of the part of the screen `reserved` leaves free.
    static Pose Follow(const Engine::Vector3& feet, float height, float share, const Engine::Quaternion& view,
                       float fieldOfView, float width, float heightPixels, const ScreenInsets& reserved);

    // `follow` (a Follow pose for a character at `feet`, `height` tall) moved along the ground so
    // that the ground seen in the part of the screen `reserved` leaves free stays on the plot
    // `plotMin`–`plotMax` (centred on it along an axis where it is smaller than that view), with
    // `clear` kept under the top of the free part while he is near it; the character stays at
    // least `room` (a share
    // of the free part's width and height) inside it, whatever the plot asks.
    static Pose Hold(const Pose& follow, const Engine::Vector3& feet, float height, const Engine::Quaternion& view,
                     float fieldOfView, float width, float heightPixels, const ScreenInsets& reserved,
                     const Engine::Vector2& plotMin, const Engine::Vector2& plotMax, const std::vector<Upright>& clear,
                     const Engine::Vector2& room);

    // The pose for this frame's target, area and screen (what Update applies).
    Pose CurrentPose() const;

    template <class V>
    void VisitFields(V& v) {
        v("viewAngles", viewAngles);
        v("margin", margin);
        v("minDistance", minDistance);
        v("camera", camera);
        v("targetHeight", targetHeight);
        v("portraitShare", portraitShare);
        v("landscapeShare", landscapeShare);
        v("heroRoom", heroRoom);
    }

protected:
    void LateUpdate() override;

private:
    Engine::Vector3 viewAngles{50, 0, 0};
    float margin = 1.2f;
    float minDistance = 12.f;
    Engine::Ref<Engine::Camera> camera;  // the camera the rig places (for the screen's shape)
    // How tall the followed character stands, and the share of the screen's height it is drawn.
    float targetHeight = 1.8f;
    float portraitShare = 0.1f;
    float landscapeShare = 0.14f;
    // Held to the plot, the character keeps these shares of the free part of the screen's width
    // and height between himself and its edges (more across, where a portrait screen is narrow).
    Engine::Vector2 heroRoom{0.2f, 0.08f};
    bool hasPlot = false;
    Engine::Vector2 plotMin{0, 0}, plotMax{0, 0};
    std::function<void(std::vector<Upright>&)> keptClear;
    std::vector<Engine::Vector3> area;
    std::function<void(std::vector<Engine::Vector3>&)> areaProvider;
    std::function<ScreenInsets()> insets;
    std::vector<Engine::Vector3> introArea;
    ScreenInsets introExtra;
    float introLeft = 0;
    bool introHeld = false;

    // Worked out every frame and seldom different: the lists are kept between frames, and the
    // following pose is worked out again only when something it depends on changed (most frames
    // the character walks, but he often stands at a pile or a build).
    Engine::Quaternion View() const;
    mutable Engine::Vector3 viewAnglesSeen{0, 0, 0};
    mutable Engine::Quaternion viewSeen{1, 0, 0, 0};
    mutable bool viewKnown = false;
    mutable std::vector<Upright> clearPoints;
    mutable std::vector<Engine::Vector3> framePoints;
    struct Followed {
        bool valid = false;
        std::vector<float> key;  // every input, bit for bit
        Pose pose;
    };
    mutable Followed followed;
    mutable std::vector<float> followKey;
};

}  // namespace Tarn
