#pragma once
#include "tarn/engine/core/Math.h"
#include "tarn/engine/render/Camera.h"

namespace Engine {

class RectTransform;

// Conversions between screen points and UI rectangles. `cam` is the camera that sees the
// rectangle's canvas (a screen-space-camera canvas's worldCamera); null for an overlay canvas,
// whose world space is screen pixels.
class RectTransformUtility {
public:
    // The screen point on the rectangle's plane, in the rectangle's local space. False when the
    // ray through the point runs parallel to the plane or meets it behind the camera.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                   const Camera* cam, Vector2& localPoint);
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                   const Camera* cam, Vector3& worldPoint);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint,
                                             const Camera* cam = nullptr);
    // Without a camera the world point's x and y are the screen point.
    static Vector2 WorldToScreenPoint(const Camera* cam, const Vector3& worldPoint);
    static Ray ScreenPointToRay(const Camera* cam, const Vector2& screenPoint);
};

}  // namespace Engine
