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

// Frames a play area on any shape of screen: keeps a set of world points (the installations,
// their piles and label anchors) and the followed target inside the part of the screen the HUD
// leaves free, looking along a fixed direction. It rewrites the virtual camera's follow and
// look-at offsets every frame, so the camera still follows its target through the rig (and
// eases with its damping) but never lets anything of the area leave the screen. On a wide screen
// the area sits near the middle; on a tall one the camera steps back until the width fits.
class CameraFraming : public Engine::Component {
public:
    // The points to keep in view; an empty set frames only the target.
    void SetArea(std::vector<Engine::Vector3> points) { area = std::move(points); }
    const std::vector<Engine::Vector3>& Area() const { return area; }
    // Asked every frame for the points instead, for an area that moves (a vehicle driving off).
    void SetAreaProvider(std::function<std::vector<Engine::Vector3>()> provider) { areaProvider = std::move(provider); }
    // Asked every frame for the pixels the HUD takes (none when unset).
    void SetInsetsProvider(std::function<ScreenInsets()> provider) { insets = std::move(provider); }

    // The camera position and view direction that frame `points` on a screen of `width` ×
    // `height` pixels with a vertical field of view of `fieldOfView` degrees, leaving `reserved`
    // free; `margin` world units of room around every point.
    struct Pose {
        Engine::Vector3 position;
        Engine::Vector3 lookAt;
    };
    static Pose Fit(const std::vector<Engine::Vector3>& points, const Engine::Quaternion& view, float fieldOfView,
                    float width, float height, const ScreenInsets& reserved, float margin, float minDistance);

    // The pose for this frame's target, area and screen (what Update applies).
    Pose CurrentPose() const;

    template <class V>
    void VisitFields(V& v) {
        v("viewAngles", viewAngles);
        v("margin", margin);
        v("minDistance", minDistance);
        v("camera", camera);
    }

protected:
    void LateUpdate() override;

private:
    Engine::Vector3 viewAngles{50, 0, 0};
    float margin = 1.2f;
    float minDistance = 12.f;
    Engine::Ref<Engine::Camera> camera;  // the camera the rig places (for the screen's shape)
    std::vector<Engine::Vector3> area;
    std::function<std::vector<Engine::Vector3>()> areaProvider;
    std::function<ScreenInsets()> insets;
};

}  // namespace Tarn
