/*
 * Holds an image's settings and connects them to drawing and layout. Setters for the sprite, type
 * and pixels-per-unit multiplier, which feed the preferred size, go through SetLayoutInput and so
 * put the canvas up for layout on a real change; the fill and aspect setters just store their
 * value. PopulateMesh reads these fields when the mesh is built and chooses one of the private
 * drawing methods.
 */
#pragma once
#include <memory>

#include "tarn/engine/ui/Graphic.h"
#include "tarn/engine/ui/Layout.h"

namespace Engine {
class Sprite;
}

namespace Engine::UI {

// A sprite (or a plain colour without one) filling the rectangle: stretched, sliced into nine
// parts so that the corners keep their size, or filled part way for bars and timers.
class Image final : public Graphic, public ILayoutElement {
public:
    // The numbers have a gap at 2; PopulateMesh draws a value not listed here as Simple.
    enum class Type { Simple = 0, Sliced = 1, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    using FillOrigin = int;

    Image() = default;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    // Compares pointers, so setting the same sprite object again does not ask for layout.
    void SetSprite(std::shared_ptr<Sprite> s) { SetLayoutInput(this, sprite_, std::move(s)); }
    Type type() const { return type_; }
    void SetType(Type t) { SetLayoutInput(this, type_, t); }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    int fillOrigin() const { return fillOrigin_; }
    // Stored as given: bars treat anything but 1 as 0, while the radial fill clamps to 0..3.
    void SetFillOrigin(int o) { fillOrigin_ = o; }
    // 0..1; values outside are clamped.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float v) { fillAmount_ = Mathf::Clamp01(v); }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool v) { fillClockwise_ = v; }
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool v) { fillCenter_ = v; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool v) { preserveAspect_ = v; }
    float pixelsPerUnitMultiplier() const { return pixelsPerUnitMultiplier_; }
    // The multiplier is a divisor in SpriteUnitsPerPixel, so zero and negative values become 0.01.
    void SetPixelsPerUnitMultiplier(float v) { SetLayoutInput(this, pixelsPerUnitMultiplier_, v > 0.01f ? v : 0.01f); }

    // Sizes the rectangle to the sprite's own size.
    void SetNativeSize();

    void PopulateMesh(MeshBuilder& mesh, const GraphicContext& ctx) override;
    // Zero is a real answer, unlike the interface's default of -1, but it lets the image shrink to
    // nothing.
    float minWidth() const override { return 0; }
    float preferredWidth() const override;
    float minHeight() const override { return 0; }
    float preferredHeight() const override;

    template <class V>
    void VisitFields(V& v) {
        // The visitor receives the fields themselves, so one that writes to them bypasses the
        // setters' clamping and layout marking.
        Graphic::VisitFields(v);
        v("sprite", sprite_);
        v("type", type_);
        v("fillMethod", fillMethod_);
        v("fillOrigin", fillOrigin_);
        v("fillAmount", fillAmount_);
        v("fillClockwise", fillClockwise_);
        v("fillCenter", fillCenter_);
        v("preserveAspect", preserveAspect_);
        v("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier_);
    }

private:
    float SpriteUnitsPerPixel(float referencePixelsPerUnit) const;
    void Simple(MeshBuilder& mesh, const Rect& r, const Vector4& uv, const Color& c) const;
    // Needs a sprite with a texture, as it reads the texture's size to work out the UV cuts.
    void Sliced(MeshBuilder& mesh, const Rect& r, const Color& c, float refPpu) const;
    void Filled(MeshBuilder& mesh, const Rect& r, const Vector4& uv, const Color& c) const;

    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    int fillOrigin_ = 0;
    float fillAmount_ = 1.f;
    bool fillClockwise_ = true;
    bool fillCenter_ = true;
    bool preserveAspect_ = false;
    float pixelsPerUnitMultiplier_ = 1.f;
};

}  // namespace Engine::UI
