#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"

namespace Engine {

enum class LightType { Directional = 0 };

// The sun of the scene: light travelling along the object's forward axis. The renderer uses the
// first enabled one.
class Light final : public Component {
public:
    LightType type() const { return type_; }
    const Color& color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    float intensity() const { return intensity_; }
    void SetIntensity(float v) { intensity_ = v; }

    template <class V>
    void VisitFields(V& v) {
        v("color", color_);
        v("intensity", intensity_);
    }

    int renderIndex = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    LightType type_ = LightType::Directional;
    Color color_{1.f, 0.97f, 0.92f, 1};
    float intensity_ = 0.85f;
};

// A soft dark disc on the ground under its object: a cheap shadow that reads well from above.
// It shrinks and fades as the object rises above `groundHeight`.
class BlobShadow final : public Component {
public:
    float radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; }
    float opacity() const { return opacity_; }
    void SetOpacity(float o) { opacity_ = o; }
    float groundHeight() const { return groundHeight_; }
    void SetGroundHeight(float y) { groundHeight_ = y; }
    float fadeHeight() const { return fadeHeight_; }
    void SetFadeHeight(float h) { fadeHeight_ = h; }

    template <class V>
    void VisitFields(V& v) {
        v("radius", radius_);
        v("opacity", opacity_);
        v("groundHeight", groundHeight_);
        v("fadeHeight", fadeHeight_);
    }

    int renderIndex = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float radius_ = 0.6f;
    float opacity_ = 0.35f;
    float groundHeight_ = 0.f;
    float fadeHeight_ = 4.f;
};

}  // namespace Engine
