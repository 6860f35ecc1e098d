#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"

namespace Engine::UI {

// Sets the canvas's scale factor from the screen size, so that a layout made for one screen
// fits others. Works on the Canvas of its own object.
class CanvasScaler final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    CanvasScaler() = default;

    ScaleMode uiScaleMode() const { return uiScaleMode_; }
    void SetUiScaleMode(ScaleMode m) { uiScaleMode_ = m; }
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float f) { scaleFactor_ = f; }
    Vector2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vector2 r) { referenceResolution_ = r; }
    ScreenMatchMode screenMatchMode() const { return screenMatchMode_; }
    void SetScreenMatchMode(ScreenMatchMode m) { screenMatchMode_ = m; }
    // 0 matches the width, 1 the height, values between blend the two (on a log scale).
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }
    void SetMatchWidthOrHeight(float v) { matchWidthOrHeight_ = Mathf::Clamp01(v); }
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }
    float fallbackScreenDPI() const { return fallbackScreenDPI_; }
    float defaultSpriteDPI() const { return defaultSpriteDPI_; }

    // The factor this scaler gives for a screen of the given size and dots per inch.
    float ComputeScaleFactor(Vector2 screenSize, float dpi) const;
    // Applies it to the canvas (the UI pass calls this every frame).
    void Handle(int screenWidth, int screenHeight, float dpi);

    template <class V>
    void VisitFields(V& v) {
        v("uiScaleMode", uiScaleMode_);
        v("scaleFactor", scaleFactor_);
        v("referenceResolution", referenceResolution_);
        v("screenMatchMode", screenMatchMode_);
        v("matchWidthOrHeight", matchWidthOrHeight_);
        v("referencePixelsPerUnit", referencePixelsPerUnit_);
        v("fallbackScreenDPI", fallbackScreenDPI_);
        v("defaultSpriteDPI", defaultSpriteDPI_);
    }

private:
    ScaleMode uiScaleMode_ = ScaleMode::ConstantPixelSize;
    float scaleFactor_ = 1.f;
    Vector2 referenceResolution_{800, 600};
    ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight_ = 0.f;
    float referencePixelsPerUnit_ = 100.f;
    float fallbackScreenDPI_ = 96.f;
    float defaultSpriteDPI_ = 96.f;
};

}  // namespace Engine::UI
