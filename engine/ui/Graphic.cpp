/*
 * Keeps a graphic's tint as a fade that is never stepped: CrossFadeColor records two end colours,
 * a start time and a duration, and tint() works out the present value from the clock whenever it
 * is asked. finalColor() multiplies that onto the graphic's own colour. Enabling or disabling a
 * graphic puts its canvas up for layout.
 */
#include "tarn/engine/ui/Graphic.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/ComponentKinds.h"
#include "tarn/engine/ui/RectTransform.h"

namespace Engine::UI {

namespace {
double Now(bool unscaled) {
    Runtime* rt = Runtime::TryCurrent();
    if (!rt) return 0;
    return unscaled ? rt->time.unscaledTime : rt->time.time;
}
Color LerpColor(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

void Graphic::OnEnable() { Canvas::MarkLayoutDirty(transform()); }
void Graphic::OnDisable() { Canvas::MarkLayoutDirty(transform()); }

Color Graphic::tint() const {
    // Zero means the target applies at once; it also keeps the division below from dividing by
    // zero.
    if (fadeDuration_ <= 0) return tintTo_;
    float t = static_cast<float>((Now(fadeUnscaled_) - fadeStart_) / fadeDuration_);
    return LerpColor(tintFrom_, tintTo_, Mathf::Clamp01(t));
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
    // Read before the fade fields are overwritten, so a fade begun during another starts from the
    // colour on show.
    Color now = tint();
    Color to = target;
    if (!useAlpha) to.a = now.a;
    tintFrom_ = now;
    tintTo_ = to;
    fadeUnscaled_ = ignoreTimeScale;
    fadeStart_ = Now(ignoreTimeScale);
    fadeDuration_ = duration > 0 ? duration : 0;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    Color to = tint();
    to.a = alpha;
    CrossFadeColor(to, duration, ignoreTimeScale, true);
}

Color Graphic::finalColor() const {
    Color t = tint();
    return {color_.r * t.r, color_.g * t.g, color_.b * t.b, color_.a * t.a};
}

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }

Canvas* Graphic::canvas() const { return FindCanvas(transform(), true); }

}  // namespace Engine::UI
