/*
 * Turns a screen point into a ray, the ray into a point on a rectangle's plane, and that point
 * into the rectangle's local space, where the hit test compares it with the bounds. Each
 * conversion calls the one before it, so a ray that misses the plane makes the whole chain return
 * false, with the output point left at zero.
 */
#include "tarn/engine/ui/RectTransformUtility.h"

#include <cmath>

#include "tarn/engine/ui/RectTransform.h"

namespace Engine {

Ray RectTransformUtility::ScreenPointToRay(const Camera* cam, const Vector2& screenPoint) {
    if (cam) return cam->ScreenPointToRay(Vector3(screenPoint, 0.f));
    Ray r;
    // Starts far back so that rectangles at ordinary depths lie ahead of the origin and give a
    // positive t below.
    r.origin = Vector3(screenPoint, -100000.f);
    r.direction = Axis::Forward;
    return r;
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, const Vector3& worldPoint) {
    if (!cam) return Vector2(worldPoint);
    return Vector2(cam->WorldToScreenPoint(worldPoint));
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                              const Camera* cam, Vector3& worldPoint) {
    worldPoint = Vector3(0);
    if (!rect) return false;
    Ray ray = ScreenPointToRay(cam, screenPoint);
    Vector3 planePoint = rect->position();
    Vector3 normal = rect->transform()->rotation() * Axis::Forward;
    float denom = glm::dot(ray.direction, normal);
    // A ray running along the plane has a dot product near zero, and dividing by it would give a
    // huge or infinite t.
    if (std::fabs(denom) < 1e-8f) return false;
    float t = glm::dot(planePoint - ray.origin, normal) / denom;
    if (t < 0.f || !std::isfinite(t)) return false;
    worldPoint = ray.GetPoint(t);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                              const Camera* cam, Vector2& localPoint) {
    localPoint = Vector2(0);
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, world)) return false;
    localPoint = Vector2(rect->transform()->InverseTransformPoint(world));
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint,
                                                        const Camera* cam) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local)) return false;
    Rect r = rect->rect();
    // All four edges count as inside, so a point on a border shared by two rectangles hits both.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace Engine
