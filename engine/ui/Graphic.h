#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/ui/UiMesh.h"

namespace Engine {
class Canvas;
class RectTransform;
}

namespace Engine::UI {

// What a graphic needs to know to build its geometry.
struct GraphicContext {
    float scaleFactor = 1.f;             // screen pixels per canvas unit
    float referencePixelsPerUnit = 100.f;
};

// Base of everything a canvas draws. A graphic fills its RectTransform's rectangle with geometry
// (in the rectangle's space) and, when it is a raycast target, catches pointer events over it.
class Graphic : public Component {
public:
    const Color& color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool v) { raycastTarget_ = v; }

    // A multiplier on top of the colour, used by control transitions (pressed, disabled) and
    // fades; it moves to `target` over `duration` seconds of unscaled time.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale = true, bool useAlpha = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale = true);
    Color tint() const;
    // colour × tint.
    Color finalColor() const;

    RectTransform* rectTransform() const;
    // The root canvas this graphic is drawn by (null outside any canvas).
    Canvas* canvas() const;

    // The geometry in the rectangle's space.
    virtual void PopulateMesh(MeshBuilder& mesh, const GraphicContext& ctx) = 0;
    // Whether a point inside the rectangle (local space) counts as a hit.
    virtual bool IsRaycastLocationValid(const Vector2& localPoint) const { return true; }
    // Texts snap to whole screen pixels; images need not.
    virtual bool pixelSnap() const { return false; }

    template <class V>
    void VisitFields(V& v) {
        v("color", color_);
        v("raycastTarget", raycastTarget_);
    }

protected:
    Graphic() = default;
    // Texts and images are layout elements: showing, hiding or changing what sets their size puts
    // their canvas up for layout.
    void OnEnable() override;
    void OnDisable() override;

private:
    Color color_ = Color::White();
    bool raycastTarget_ = true;
    Color tintFrom_ = Color::White();
    Color tintTo_ = Color::White();
    double fadeStart_ = 0;
    float fadeDuration_ = 0;
    bool fadeUnscaled_ = true;
};

}  // namespace Engine::UI
