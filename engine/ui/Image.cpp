/*
 * Turns an image's settings into layout sizes and mesh geometry. PopulateMesh takes the rectangle
 * from the RectTransform, picks the texture and UVs, narrows the rectangle if the aspect must be
 * kept, then hands over to Simple, Sliced or Filled. SpriteUnitsPerPixel converts sprite pixels to
 * canvas units for the preferred sizes, SetNativeSize and the slice borders alike, so the three
 * agree on scale.
 */
#include "tarn/engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "tarn/engine/render/Texture2D.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Sprite.h"

namespace Engine::UI {

namespace {
// Maps a point in the rectangle linearly to UV, where uv holds the lower corner in x, y and the
// upper one in z, w. A zero-sized side yields fraction 0 instead of a division by zero.
Vector2 UvAt(const Rect& r, const Vector4& uv, Vector2 p) {
    float tx = r.width != 0 ? (p.x - r.x) / r.width : 0;
    float ty = r.height != 0 ? (p.y - r.y) / r.height : 0;
    return {uv.x + (uv.z - uv.x) * tx, uv.y + (uv.w - uv.y) * ty};
}
float RefPpu(const Graphic& g) {
    Canvas* c = g.canvas();
    return c ? c->referencePixelsPerUnit() : 100.f;
}
}  // namespace

// With a reference of 100, a sprite of 50 pixels per unit and multiplier 1, a sprite pixel covers
// 100 / 50 / 1 = 2 units; multiplier 2 halves that to 1.
float Image::SpriteUnitsPerPixel(float refPpu) const {
    if (!sprite_) return 1.f;
    return refPpu / sprite_->pixelsPerUnit() / pixelsPerUnitMultiplier_;
}

float Image::preferredWidth() const {
    if (!sprite_) return 0;
    float k = SpriteUnitsPerPixel(RefPpu(*this));
    // A sliced image asks only for its left and right borders, since the middle stretches to
    // whatever is left.
    if (type_ == Type::Sliced) return (sprite_->border().x + sprite_->border().z) * k;
    return sprite_->rect().width * k;
}

float Image::preferredHeight() const {
    if (!sprite_) return 0;
    float k = SpriteUnitsPerPixel(RefPpu(*this));
    if (type_ == Type::Sliced) return (sprite_->border().y + sprite_->border().w) * k;
    return sprite_->rect().height * k;
}

void Image::SetNativeSize() {
    auto* rt = rectTransform();
    if (!sprite_ || !rt) return;
    float k = SpriteUnitsPerPixel(RefPpu(*this));
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, sprite_->rect().width * k);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, sprite_->rect().height * k);
}

void Image::PopulateMesh(MeshBuilder& mesh, const GraphicContext& ctx) {
    auto* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    // Empty rectangles emit nothing, which also keeps the aspect division below away from a zero
    // height.
    if (r.width <= 0 || r.height <= 0) return;
    Color c = finalColor();
    mesh.SetTexture(sprite_ ? sprite_->texture().get() : nullptr);
    Vector4 uv = sprite_ ? sprite_->uv() : Vector4(0, 0, 1, 1);
    if (sprite_ && preserveAspect_ && type_ != Type::Sliced) {
        float aspect = sprite_->rect().width / sprite_->rect().height;
        Vector2 pivot = rt->pivot();
        // The pivot decides where the spare space goes. A square sprite in a 200 by 100 rectangle
        // gets w = 100, and pivot.x 0.5 shifts it right by (200 - 100) * 0.5 = 50.
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        } else {
            float h = r.width / aspect;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        }
    }
    switch (type_) {
        case Type::Sliced:
            // Sliced dereferences the sprite, so the null check must stay; without a sprite or
            // borders the image is one stretched quad.
            if (sprite_ && sprite_->border() != Vector4(0)) Sliced(mesh, r, c, ctx.referencePixelsPerUnit);
            else Simple(mesh, r, uv, c);
            break;
        case Type::Filled:
            Filled(mesh, r, uv, c);
            break;
        default:
            Simple(mesh, r, uv, c);
            break;
    }
}

void Image::Simple(MeshBuilder& mesh, const Rect& r, const Vector4& uv, const Color& c) const {
    mesh.AddRect(r.xMin(), r.yMin(), r.xMax(), r.yMax(), uv, c);
}

void Image::Sliced(MeshBuilder& mesh, const Rect& r, const Color& c, float refPpu) const {
    const Texture2D* tex = sprite_->texture().get();
    float tw = static_cast<float>(std::max(tex->width(), 1));
    float th = static_cast<float>(std::max(tex->height(), 1));
    const Rect& sr = sprite_->rect();
    Vector4 b = sprite_->border();
    float k = SpriteUnitsPerPixel(refPpu);
    // Only the on-screen borders are scaled by k; the UV cuts below use the unscaled b, in texture
    // pixels.
    float bl = b.x * k, bb = b.y * k, br = b.z * k, bt = b.w * k;
    // A rectangle smaller than its borders shrinks them alike rather than overlapping them.
    if (bl + br > r.width && bl + br > 0) { float s = r.width / (bl + br); bl *= s; br *= s; }
    // For example, two borders of 20 in a height of 30 give s = 0.75, so each becomes 15 and the
    // middle row has no height left.
    if (bb + bt > r.height && bb + bt > 0) { float s = r.height / (bb + bt); bb *= s; bt *= s; }
    float xs[4] = {r.xMin(), r.xMin() + bl, r.xMax() - br, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + bb, r.yMax() - bt, r.yMax()};
    float us[4] = {sr.x / tw, (sr.x + b.x) / tw, (sr.xMax() - b.z) / tw, sr.xMax() / tw};
    float vs[4] = {sr.y / th, (sr.y + b.y) / th, (sr.yMax() - b.w) / th, sr.yMax() / th};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter_) continue;
            // Drops cells squeezed to nothing, and those of a border that is 0.
            if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
            mesh.AddRect(xs[x], ys[y], xs[x + 1], ys[y + 1], {us[x], vs[y], us[x + 1], vs[y + 1]}, c);
        }
    }
}

void Image::Filled(MeshBuilder& mesh, const Rect& r, const Vector4& uv, const Color& c) const {
    float f = fillAmount_;
    if (f <= 0.f) return;
    if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
        float x0 = r.xMin(), x1 = r.xMax(), y0 = r.yMin(), y1 = r.yMax();
        if (fillMethod_ == FillMethod::Horizontal) {
            // Origin 1 keeps the right edge and moves the left one: width 200 at 0.25 leaves the
            // last 50 units.
            if (fillOrigin_ == 1) x0 = x1 - r.width * f;
            else x1 = x0 + r.width * f;
        } else {
            if (fillOrigin_ == 1) y0 = y1 - r.height * f;
            else y1 = y0 + r.height * f;
        }
        // UVs are taken at the cut corners, so the sprite is uncovered gradually rather than
        // squashed into the bar.
        Vector2 a = UvAt(r, uv, {x0, y0}), b = UvAt(r, uv, {x1, y1});
        mesh.AddRect(x0, y0, x1, y1, {a.x, a.y, b.x, b.y}, c);
        return;
    }
    // Radial: a fan from the centre over the part of the rectangle the sweep has covered.
    Vector2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // Start angles in degrees, counter-clockwise from the right, indexed by fill origin; the clamp
    // keeps an out-of-range origin inside the table.
    static const float kStart[4] = {-90.f, 0.f, 90.f, 180.f};
    float start = kStart[std::clamp(fillOrigin_, 0, 3)];
    float sweep = f * 360.f;
    float dir = fillClockwise_ ? -1.f : 1.f;
    std::vector<float> steps{0.f, sweep};
    for (int i = 0; i < 4; ++i) {
        float corner = std::atan2((i & 2) ? hh : -hh, (i & 1) ? hw : -hw) * Mathf::Rad2Deg;
        // Sweep distance from the start to this corner; 720 keeps the fmod argument positive. In a
        // square filled clockwise from the top, the top-right corner gives -(45 - 90) + 720 = 765,
        // so 45. Corners inside the sweep become fan vertices, as a triangle would otherwise cut
        // straight across them.
        float s = std::fmod(dir * (corner - start) + 720.f, 360.f);
        if (s > 0.f && s < sweep) steps.push_back(s);
    }
    std::sort(steps.begin(), steps.end());
    auto edge = [&](float s) {
        float a = (start + dir * s) * Mathf::Deg2Rad;
        float cx = std::cos(a), cy = std::sin(a);
        // Distance from the centre along the ray to whichever side it meets first; a ray nearly
        // parallel to a side pair ignores that pair.
        float t = std::min(std::fabs(cx) > 1e-6f ? hw / std::fabs(cx) : 1e30f, std::fabs(cy) > 1e-6f ? hh / std::fabs(cy) : 1e30f);
        return centre + Vector2(cx, cy) * t;
    };
    auto ci = mesh.AddVert(centre, UvAt(r, uv, centre), c);
    Vector2 prev = edge(steps[0]);
    auto pi = mesh.AddVert(prev, UvAt(r, uv, prev), c);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        Vector2 p = edge(steps[i]);
        auto ni = mesh.AddVert(p, UvAt(r, uv, p), c);
        mesh.AddTriangle(ci, pi, ni);
        pi = ni;
    }
}

}  // namespace Engine::UI
