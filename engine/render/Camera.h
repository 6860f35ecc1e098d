#pragma once
#include <memory>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/render/DrawList.h"

namespace Engine {

class RenderTexture;

struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A view into the scene. Screen points are in pixels from the bottom-left corner of the screen
// (or of the target texture); the camera's viewport rect is a part of that area in 0..1 units.
class Camera : public Component {
public:
    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    static std::vector<Camera*> allCameras();

    float fieldOfView() const { return fieldOfView_; }  // vertical, degrees
    void SetFieldOfView(float degrees) { fieldOfView_ = Mathf::Clamp(degrees, 0.01f, 179.f); }
    float nearClipPlane() const { return near_; }
    void SetNearClipPlane(float v) { near_ = v; }
    float farClipPlane() const { return far_; }
    void SetFarClipPlane(float v) { far_ = v; }
    bool orthographic() const { return orthographic_; }
    void SetOrthographic(bool v) { orthographic_ = v; }
    float orthographicSize() const { return orthographicSize_; }  // half the view height in world units
    void SetOrthographicSize(float v) { orthographicSize_ = v; }
    const Rect& rect() const { return rect_; }
    void SetRect(const Rect& r) { rect_ = r; }
    float depth() const { return depth_; }  // cameras draw in increasing depth
    void SetDepth(float d) { depth_ = d; }
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags f) { clearFlags_ = f; }
    const Color& backgroundColor() const { return background_; }
    void SetBackgroundColor(const Color& c) { background_ = c; }
    int cullingMask() const { return cullingMask_; }  // bit n: draws objects on layer n
    void SetCullingMask(int mask) { cullingMask_ = mask; }
    RenderTexture* targetTexture() const { return target_.get(); }
    void SetTargetTexture(std::shared_ptr<RenderTexture> t) { target_ = std::move(t); }

    // Pixel size of what the camera draws into, and the part the camera covers.
    Vector2Int targetSize() const;
    Rect pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().width); }
    int pixelHeight() const { return static_cast<int>(pixelRect().height); }
    float aspect() const;

    Matrix4 worldToCameraMatrix() const;
    Matrix4 projectionMatrix() const;
    // Changes whenever what projecting goes through changes (the transform, the lens, the
    // target's size): what was worked out from this camera's projections with one value still
    // holds while it stays the same.
    std::uint64_t projectionStamp() const { return Current().stamp; }

    // x, y in pixels from the bottom-left; z = distance in front of the camera (negative behind).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // WorldToScreenPoint of `count` points, with one look at whether the camera changed.
    void WorldToScreenPoints(const Vector3* world, Vector3* screen, int count) const;
    // x, y in 0..1 over the camera's rect; z as above.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // The point at z world units in front of the camera under the screen point (x, y).
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    // The ray from the camera through a screen point, starting on the near plane.
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    // Draws this camera now (into its target texture, or the surface), outside the frame loop's
    // pass; nothing happens without a surface.
    void Render();

    template <class V>
    void VisitFields(V& v) {
        v("fieldOfView", fieldOfView_);
        v("nearClipPlane", near_);
        v("farClipPlane", far_);
        v("orthographic", orthographic_);
        v("orthographicSize", orthographicSize_);
        v("rect", rect_);
        v("depth", depth_);
        v("clearFlags", clearFlags_);
        v("backgroundColor", background_);
        v("cullingMask", cullingMask_);
    }

    // Index in the render system's list (for quick removal).
    int renderIndex = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float fieldOfView_ = 60.f;
    float near_ = 0.3f;
    float far_ = 1000.f;
    bool orthographic_ = false;
    float orthographicSize_ = 5.f;
    Rect rect_{0, 0, 1, 1};
    float depth_ = 0.f;
    CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
    Color background_{0.19f, 0.3f, 0.47f, 1};
    int cullingMask_ = -1;
    std::shared_ptr<RenderTexture> target_;

    // What projecting goes through, worked out once and kept while the camera's transform is
    // unchanged (the transforms' change clock) and the lens and target hold the same bits: labels
    // and UI rectangles project many points a frame through cameras that have not moved.
    struct Lens {
        float fieldOfView, near, far, orthographicSize, rectX, rectY, rectWidth, rectHeight;
        int orthographic, targetWidth, targetHeight;
    };
    struct Kept {
        std::uint64_t stamp = 0;  // 0: never worked out
        Lens lens{};
        Matrix4 view{1.f};
        Matrix4 projection{1.f};
        Rect pixel{};
    };
    const Kept& Current() const;
    static Vector3 ViewportPointOf(const Kept& k, const Vector3& world);
    // The inverse ones, with the kept values brought up to date once for the whole question.
    Vector3 WorldPointOf(const Kept& k, const Vector3& viewport) const;
    Ray RayOf(const Kept& k, const Vector3& viewport) const;
    static Vector3 ViewportOfScreen(const Kept& k, const Vector3& screen);
    mutable Kept kept_;
};

}  // namespace Engine
