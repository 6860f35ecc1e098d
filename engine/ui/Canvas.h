#pragma once
#include <string>
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Time.h"

namespace Engine {

class Camera;
class RectTransform;

enum class RenderMode {
    ScreenSpaceOverlay = 0,  // over everything, one canvas unit = one pixel / scaleFactor
    ScreenSpaceCamera = 1,   // on a plane in front of worldCamera, filling its view
    WorldSpace = 2,          // placed in the world like any object
};

// Names of the sorting layers, in drawing order. "Default" always exists and comes first.
class SortingLayer {
public:
    static const std::vector<std::string>& layers();
    // Adds a layer after the existing ones (no effect if it exists).
    static void Add(const std::string& name);
    // The layer's position in drawing order; -1 for an unknown name.
    static int GetLayerValueFromName(const std::string& name);
};

// The root of a UI tree. The UI pass places a root canvas's object every frame (after the cameras
// have moved) and draws its elements in hierarchy order over the 3D scene: canvases of a lower
// sorting layer first, then lower sortingOrder first.
class Canvas final : public Component {
public:
    Canvas() = default;

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode m) {
        if (m != renderMode_) SetLayoutDirty();
        renderMode_ = m;
    }
    Camera* worldCamera() const;
    void SetWorldCamera(Camera* cam);
    float planeDistance() const { return planeDistance_; }
    void SetPlaneDistance(float d) { planeDistance_ = d; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    const std::string& sortingLayerName() const { return sortingLayerName_; }
    // Unknown names are refused (logged) and the layer stays as it was.
    void SetSortingLayerName(const std::string& name);
    int sortingLayerValue() const;

    // Canvas units to pixels. Set by a CanvasScaler on the same object, or by hand without one.
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float f);
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnit(float v) {
        if (v != referencePixelsPerUnit_) SetLayoutDirty();
        referencePixelsPerUnit_ = v;
    }

    // True when no canvas sits above this one.
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // Screen area the canvas covers, in pixels.
    Rect pixelRect() const;
    // The camera that sees this canvas's plane: worldCamera in camera mode, else null (overlay
    // canvases map pixels straight to canvas units).
    Camera* eventCamera() const;

    RectTransform* rectTransform() const;

    // The screen size the canvas lays out for (the UI pass sets it every frame).
    void SetScreenSize(int width, int height);
    // Places the root object for the current screen: size, scale and (camera mode) position in
    // front of the camera. The UI pass calls this every frame.
    void UpdateRootPlacement();

    // Canvas-local point (the root object's space) to screen pixels, and back; only for
    // screen-space canvases.
    Vector2 CanvasToScreen(const Vector2& canvasPoint) const;
    Vector2 ScreenToCanvas(const Vector2& screenPoint) const;
    // Element-local to screen pixels (flat: the element's plane seen square on).
    Matrix4 ElementToScreenMatrix(const RectTransform& element) const;

    // Layout runs only for a root canvas whose layout may have changed since its last pass: every
    // layout input (rectangle values, hierarchy, activation, texts, sprites, layout components,
    // scale factor, screen) marks the canvases above it. A new or re-enabled canvas starts dirty.
    bool layoutDirty() const { return layoutDirty_; }
    void SetLayoutDirty() { layoutDirty_ = true; }
    void ClearLayoutDirty() { layoutDirty_ = false; }
    // Layout passes run for this canvas as a root so far.
    int layoutPasses() const { return layoutPasses_; }
    void CountLayoutPass() { ++layoutPasses_; }
    // Marks every canvas on `t`'s object and above it.
    static void MarkLayoutDirty(const Transform* t);
    static void MarkLayoutDirty(const Component* c) { if (c) MarkLayoutDirty(c->transform()); }

    template <class V>
    void VisitFields(V& v) {
        v("renderMode", renderMode_);
        v("worldCamera", worldCamera_);
        v("planeDistance", planeDistance_);
        v("sortingOrder", sortingOrder_);
        v("sortingLayerName", sortingLayerName_);
        v("referencePixelsPerUnit", referencePixelsPerUnit_);
    }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera_;
    float planeDistance_ = 100.f;
    int sortingOrder_ = 0;
    std::string sortingLayerName_ = "Default";
    float scaleFactor_ = 1.f;
    float referencePixelsPerUnit_ = 100.f;
    int screenWidth_ = 0, screenHeight_ = 0;
    bool layoutDirty_ = true;
    int layoutPasses_ = 0;
};

}  // namespace Engine
