/*
 * Turns a JSON description of flat shapes and text into a bitmap, and wraps that bitmap in a
 * sprite. One routine walks the whole description for two purposes: without an image it only
 * validates, with one it also paints, so both report the same errors. Each shape's style is read
 * first; geometric shapes then become a signed distance function that a shared painter samples at
 * pixel centres, while text is copied from font glyph pages. Sprites are validated at load and
 * painted later from their own copy of the description. Coordinates are canvas pixels with y
 * growing upwards.
 */
#include "tarn/engine/ui/VectorSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/render/Texture2D.h"
#include "tarn/engine/ui/Font.h"
#include "tarn/engine/ui/RichText.h"
#include "tarn/engine/ui/Sprite.h"
#include "tarn/engine/ui/TextLayout.h"

namespace Engine {

namespace {

// Bounds each side of the canvas, and is used by both the size check and the schema. At the limit
// a picture holds 2048 x 2048 pixels of four bytes, about 16 MB.
constexpr int kMaxSide = 2048;

// A solid colour or a vertical gradient. A solid paint is read from `top` alone. For a gradient
// whose red is 1 at the top and 0 at the bottom, At(0.25) gives red 0.25; positions beyond the
// ends take the end colours.
struct Paint {
    bool gradient = false;
    Color top, bottom;
    Color At(float t) const {  // t: 0 bottom .. 1 top
        if (!gradient) return top;
        t = Mathf::Clamp01(t);
        return {bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t, bottom.b + (top.b - bottom.b) * t,
                bottom.a + (top.a - bottom.a) * t};
    }
};

// `where` is the path of the value inside the description, such as "shapes[2].fill", and starts
// the error message so that its author can find the entry.
bool ReadColor(const nlohmann::json& v, Color& out, std::string& error, const std::string& where) {
    if (!v.is_string() || !UI::ParseHtmlColor(v.get<std::string>(), out)) {
        error = where + ": expected a colour such as \"#ff8800\" or \"white\"";
        return false;
    }
    return true;
}

// Needs exactly `n` numbers and room for `n` floats in `out`. A bad element stops the loop, so on
// failure the earlier elements have already been written and `out` must not be used.
bool ReadNumbers(const nlohmann::json& v, std::size_t n, float* out, std::string& error, const std::string& where) {
    if (!v.is_array() || v.size() != n) {
        error = where + ": expected " + std::to_string(n) + " numbers";
        return false;
    }
    // The range test is written as a negated `<=` so that a NaN, for which every comparison is
    // false, is rejected as well.
    for (std::size_t i = 0; i < n; ++i) {
        // In a float's range: narrowing anything beyond it is undefined.
        if (!v[i].is_number() || !(std::fabs(v[i].get<double>()) <= std::numeric_limits<float>::max())) {
            error = where + ": expected " + std::to_string(n) + " numbers";
            return false;
        }
        out[i] = v[i].get<float>();
    }
    return true;
}

// An optional number: absent gives `fallback`; anything but a number in a float's range is an error.
bool ReadNumber(const nlohmann::json& obj, const char* key, float fallback, float& out, std::string& error,
                const std::string& where) {
    out = fallback;
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_number() || !(std::fabs(it->get<double>()) <= std::numeric_limits<float>::max())) {
        // At the top level `where` is empty and the dot is left out: "pixelsPerUnit: expected a
        // number", against "shapes[0].opacity: expected a number" inside a shape.
        error = where + (where.empty() ? "" : ".") + key + ": expected a number";
        return false;
    }
    out = it->get<float>();
    return true;
}

// Returning true with `present` false means the paint is simply absent, which is no error. Only
// "fill" can be a gradient, and a plain "fill" wins: when both are given, "gradient" is neither
// used nor checked.
bool ReadPaint(const nlohmann::json& shape, const char* key, Paint& out, bool& present, std::string& error,
               const std::string& where) {
    present = false;
    if (auto it = shape.find(key); it != shape.end()) {
        present = true;
        // Copies the colour to `bottom` too, so both ends agree for a solid paint; the comma
        // expression keeps the result true once the colour has parsed.
        return ReadColor(*it, out.top, error, where + "." + key) && (out.bottom = out.top, true);
    }
    if (std::string(key) == "fill") {
        if (auto g = shape.find("gradient"); g != shape.end()) {
            present = true;
            out.gradient = true;
            // Both keys must be known to exist before the indexing below, because operator[] on a
            // const JSON object has undefined behaviour for a missing key.
            if (!g->is_object() || !g->contains("top") || !g->contains("bottom")) {
                error = where + ".gradient: expected {\"top\": colour, \"bottom\": colour}";
                return false;
            }
            return ReadColor((*g)["top"], out.top, error, where + ".gradient.top") &&
                   ReadColor((*g)["bottom"], out.bottom, error, where + ".gradient.bottom");
        }
    }
    return true;
}

// Straight-alpha "over".
void Blend(Color32& dst, const Color& src, float coverage) {
    float a = Mathf::Clamp01(src.a * coverage);
    // Besides saving work, this keeps the division in `mix` valid: past this point `oa` is at
    // least `a`, which is above zero.
    if (a <= 0) return;
    float da = dst.a / 255.f;
    float oa = a + da * (1 - a);
    // Weights each colour by its own alpha, then divides by the resulting alpha to get back to
    // straight alpha. White at half coverage over a fully transparent pixel gives a = oa = 0.5 and
    // a colour of 1 * 0.5 / 0.5 = 1, stored as 255, 255, 255, 128, so the hidden colour underneath
    // does not leak in.
    auto mix = [&](float s, std::uint8_t d) { return (s * a + d / 255.f * da * (1 - a)) / oa; };
    dst.r = static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(mix(src.r, dst.r)) * 255));
    dst.g = static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(mix(src.g, dst.g)) * 255));
    dst.b = static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(mix(src.b, dst.b)) * 255));
    dst.a = static_cast<std::uint8_t>(std::lround(oa * 255));
}

// Projects `p` onto the line and clamps to the segment's ends. For a = (0, 0), b = (10, 0), p =
// (12, 0) the projection 1.2 becomes 1 and the distance is 2. When both ends coincide, t stays 0
// and the result is the distance to that point, with no division by zero.
float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 ab = b - a;
    float t = glm::dot(ab, ab) > 0 ? Mathf::Clamp01(glm::dot(p - a, ab) / glm::dot(ab, ab)) : 0.f;
    return glm::length(p - (a + ab * t));
}

// One shape's fill and stroke, as read from its description.
struct ShapeStyle {
    Paint fill, stroke;
    bool hasFill = false, hasStroke = false;
    // The width is in pixels. The opacity multiplies the alpha of both fill and stroke at painting
    // time.
    float strokeWidth = 0, opacity = 1;
};

// Signed distance to a shape's edge (negative inside), the shape's extent, and how far past that
// extent the distance can still be under one pixel.
struct ShapeField {
    // Takes a point in canvas pixels. It is kept after the function that built it returns, so it
    // must own what it captures.
    std::function<float(Vector2)> sdf;
    float bottom = 0, top = 0, left = 0, right = 0;
    // Added around the extent to choose which pixels PaintField visits. Too small a value would
    // cut off soft edges; too large a one only costs time.
    Vector2 reach{1.f};
};

// The canvas: its size and its list of shapes.
bool ReadCanvas(const nlohmann::json& doc, int& w, int& h, const nlohmann::json*& shapes, std::string& error) {
    if (!doc.is_object()) {
        error = "expected an object";
        return false;
    }
    float size[2];
    if (!doc.contains("size") || !ReadNumbers(doc["size"], 2, size, error, "size")) {
        // ReadNumbers leaves its own message when it ran, so this one covers the missing key. That
        // relies on `error` being empty on entry; the shape readers below depend on the same
        // thing.
        if (error.empty()) error = "size: expected [width, height]";
        return false;
    }
    // Fractions are accepted and cut off by the casts below: 2048.7 passes and becomes 2048, while
    // 0.5 is refused because it would become 0.
    if (!(size[0] >= 1 && size[1] >= 1 && size[0] < kMaxSide + 1 && size[1] < kMaxSide + 1)) {
        error = "size: each side must be 1.." + std::to_string(kMaxSide);
        return false;
    }
    w = static_cast<int>(size[0]);
    h = static_cast<int>(size[1]);
    auto it = doc.find("shapes");
    if (it == doc.end() || !it->is_array()) {
        error = "shapes: expected a list";
        return false;
    }
    // Points into `doc`, so the document has to outlive the use of `shapes`.
    shapes = &*it;
    return true;
}

bool ReadStyle(const nlohmann::json& s, ShapeStyle& style, std::string& error, const std::string& where) {
    if (!ReadPaint(s, "fill", style.fill, style.hasFill, error, where) ||
        !ReadPaint(s, "stroke", style.stroke, style.hasStroke, error, where))
        return false;
    if (!ReadNumber(s, "strokeWidth", 0.f, style.strokeWidth, error, where) ||
        !ReadNumber(s, "opacity", 1.f, style.opacity, error, where))
        return false;
    // PaintField decides on a stroke by its width alone, so a width given without a stroke colour
    // must be zeroed here.
    if (!style.hasStroke) style.strokeWidth = 0;
    style.opacity = Mathf::Clamp01(style.opacity);
    return true;
}

// Checks everything PaintText reads later without checking. The size is parsed only for its errors
// and then dropped; PaintText fetches it again and would get an exception from the JSON library if
// it were not a number.
bool ReadTextShape(const nlohmann::json& s, float centre[2], std::string& error, const std::string& where) {
    if (!s.contains("text") || !s["text"].is_string()) {
        error = where + ".text: expected a string";
        return false;
    }
    if (!s.contains("center") || !ReadNumbers(s["center"], 2, centre, error, where + ".center")) {
        if (error.empty()) error = where + ".center: expected [x, y]";
        return false;
    }
    float textSize = 32;
    return ReadNumber(s, "size", 32.f, textSize, error, where);
}

// A line of text centred on `centre`, in the default font, its fill running down each glyph.
void PaintText(const nlohmann::json& s, const float centre[2], const ShapeStyle& style, int w, int h, std::vector<Color32>& px) {
    auto font = FontLibrary::DefaultFont();
    if (!font) return;  // logged once by the library; the rest of the picture still paints
    // The size was checked with the shape (ReadTextShape).
    int pxSize = static_cast<int>(std::clamp(s.value("size", 32.f), 4.f, 256.f));
    auto chars = UI::DecodeUtf8(s["text"].get<std::string>());
    // The whole line is measured before anything is drawn, since centring needs the total width to
    // find the starting pen position.
    float width = 0;
    for (char32_t c : chars) width += font->Advance(c, pxSize);
    font->ApplyPages();
    float pen = centre[0] - width * 0.5f;
    // Puts the middle of the span between descent and ascent on the centre. With an ascent of 24
    // and a descent of -8 the baseline lies 8 below the centre, and the line reaches 16 to either
    // side of it.
    float baseline = centre[1] - (font->Ascent(pxSize) + font->Descent(pxSize)) * 0.5f;
    for (char32_t c : chars) {
        const Glyph& g = font->GetGlyph(c, pxSize);
        font->ApplyPages();
        if (g.drawable) {
            const Texture2D* page = font->page(g.page);
            int gx0 = static_cast<int>(std::lround(g.uv.x * Font::kPageSize));
            int gy0 = static_cast<int>(std::lround(g.uv.y * Font::kPageSize));
            int gw = static_cast<int>(g.x1 - g.x0), gh = static_cast<int>(g.y1 - g.y0);
            // Glyphs land on whole pixels so that page pixels copy one to one without resampling.
            // The pen itself stays fractional, so rounding errors do not add up along the line.
            int ox = static_cast<int>(std::lround(pen + g.x0)), oy = static_cast<int>(std::lround(baseline + g.y0));
            for (int y = 0; y < gh; ++y)
                for (int x = 0; x < gw; ++x) {
                    int tx = ox + x, ty = oy + y;
                    // Text that runs past the canvas is clipped, not refused.
                    if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
                    float cov = page->GetPixel(gx0 + x, gy0 + y).a;
                    // The gradient spans each glyph's own box, from 0 at its lowest row to 1 at
                    // its highest, so a short letter shows the full range just as a tall one does.
                    // The max avoids dividing by zero for a glyph one row high.
                    Color c2 = style.fill.At(static_cast<float>(y) / std::max(gh - 1, 1));
                    c2.a *= style.opacity;
                    Blend(px[static_cast<std::size_t>(ty) * w + tx], c2, cov);
                }
        }
        pen += g.advance;
    }
}

// Handles both shapes described by a rectangle: any `type` other than "roundedRect" is built as an
// ellipse, so the caller must have narrowed it to those two.
bool RectShape(const nlohmann::json& s, const std::string& type, ShapeField& f, std::string& error, const std::string& where) {
    float r[4];
    if (!s.contains("rect") || !ReadNumbers(s["rect"], 4, r, error, where + ".rect")) {
        if (error.empty()) error = where + ".rect: expected [x, y, width, height]";
        return false;
    }
    Vector2 c(r[0] + r[2] * 0.5f, r[1] + r[3] * 0.5f), half(r[2] * 0.5f, r[3] * 0.5f);
    f.bottom = r[1];
    f.top = r[1] + r[3];
    f.left = r[0];
    f.right = r[0] + r[2];
    if (type == "roundedRect") {
        float radius = 0;
        if (!ReadNumber(s, "radius", 0.f, radius, error, where)) return false;
        // A larger radius than the shorter half-side cannot fit. A 100 x 40 rectangle asked for a
        // radius of 30 gets 20, which makes its short ends half circles.
        radius = std::clamp(radius, 0.f, std::min(half.x, half.y));
        f.sdf = [c, half, radius](Vector2 p) {
            // Measures from an inner rectangle shrunk by the radius. For a 100 x 40 rectangle at
            // the origin with radius 10, the point (100, 20) gives q = (10, -10) and 10 + 0 - 10 =
            // 0, on the edge; the centre gives q = (-40, -10) and 0 - 10 - 10 = -20, its depth
            // below the nearest side.
            Vector2 q = glm::abs(p - c) - (half - Vector2(radius));
            return glm::length(glm::max(q, Vector2(0))) + std::min(std::max(q.x, q.y), 0.f) - radius;
        };
    } else {
        f.sdf = [c, half](Vector2 p) {
            // Scales the ellipse to a unit circle; the lower limit on the half-axes avoids
            // dividing by zero for a flat one.
            Vector2 k = (p - c) / glm::max(half, Vector2(1e-3f));
            return (glm::length(k) - 1.f) * std::min(half.x, half.y);
        };
        // This distance is scaled by the shorter half-axis, so it stays small further out along the longer one.
        f.reach = glm::max(half, Vector2(1e-3f)) / std::max(std::min(half.x, half.y), 1e-3f) + Vector2(1.f);
    }
    return true;
}

bool PolygonShape(const nlohmann::json& s, ShapeField& f, std::string& error, const std::string& where) {
    auto pts = s.find("points");
    if (pts == s.end() || !pts->is_array() || pts->size() < 3) {
        error = where + ".points: expected at least three [x, y] points";
        return false;
    }
    std::vector<Vector2> poly;
    for (std::size_t k = 0; k < pts->size(); ++k) {
        float xy[2];
        if (!ReadNumbers((*pts)[k], 2, xy, error, where + ".points[" + std::to_string(k) + "]")) return false;
        poly.emplace_back(xy[0], xy[1]);
    }
    // The extent starts inside out so that the first point replaces all four values.
    f.bottom = 1e9f;
    f.top = -1e9f;
    f.left = 1e9f;
    f.right = -1e9f;
    for (auto& p : poly) {
        f.bottom = std::min(f.bottom, p.y);
        f.top = std::max(f.top, p.y);
        f.left = std::min(f.left, p.x);
        f.right = std::max(f.right, p.x);
    }
    // Captures the points by copy because the local vector is gone by the time the function is
    // called.
    f.sdf = [poly](Vector2 p) {
        float d = 1e30f;
        bool inside = false;
        // `b` trails `a` by one and starts at the last point, so the outline closes itself without
        // repeating the first point.
        for (std::size_t a = 0, b = poly.size() - 1; a < poly.size(); b = a++) {
            d = std::min(d, SegmentDistance(p, poly[a], poly[b]));
            // Counts the edges crossed by a ray going right from `p`; an odd count means inside,
            // so areas that an outline covers twice become holes. The first test also ensures the
            // two heights differ, which keeps the division below valid.
            if ((poly[a].y > p.y) != (poly[b].y > p.y) &&
                p.x < (poly[b].x - poly[a].x) * (p.y - poly[a].y) / (poly[b].y - poly[a].y) + poly[a].x)
                inside = !inside;
        }
        return inside ? -d : d;
    };
    return true;
}

// Fill and stroke of a shape, over the pixels near it (the distance is over a pixel everywhere else).
void PaintField(const ShapeField& f, const ShapeStyle& style, int w, int h, std::vector<Color32>& px) {
    // Keeps the gradient position finite for a shape of no height.
    float span = std::max(f.top - f.bottom, 1e-3f);
    const int x0 = std::max(0, static_cast<int>(std::floor(f.left - f.reach.x)));
    // The extra 1 is there because the loops stop before this bound. Clamping to the canvas lets
    // shapes hang over its edges.
    const int x1 = std::min(w, static_cast<int>(std::ceil(f.right + f.reach.x)) + 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(f.bottom - f.reach.y)));
    const int y1 = std::min(h, static_cast<int>(std::ceil(f.top + f.reach.y)) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Vector2 p(x + 0.5f, y + 0.5f);
            float d = f.sdf(p);
            if (d > 1.f) continue;
            // The gradient runs over the full height of the shape, including any part outside the
            // canvas.
            float t = (p.y - f.bottom) / span;
            Color32& dst = px[static_cast<std::size_t>(y) * w + x];
            // Coverage falls across one pixel centred on the edge: 1 at half a pixel inside, 0.5
            // on the edge, 0 at half a pixel outside.
            float inside = Mathf::Clamp01(0.5f - d);
            if (style.hasFill) {
                Color c = style.fill.At(t);
                c.a *= style.opacity;
                Blend(dst, c, inside);
            }
            if (style.strokeWidth > 0) {
                // The stroke lies inward from the edge: it is the shape's coverage minus that of
                // the shape shrunk by the width. With a width of 3, a distance of -1 gives 1 - 0 =
                // 1, and -4 gives 1 - 1 = 0. It is blended after the fill and so covers it.
                float band = inside - Mathf::Clamp01(0.5f - (d + style.strokeWidth));
                Color c = style.stroke.At(t);
                c.a *= style.opacity;
                Blend(dst, c, band);
            }
        }
    }
}

}  // namespace

// Without `out` only checks the description (the same errors, no pixels).
static bool PaintDescription(const nlohmann::json& doc, Image* out, std::string& error) {
    int w = 0, h = 0;
    const nlohmann::json* shapes = nullptr;
    if (!ReadCanvas(doc, w, h, shapes, error)) return false;
    if (out) *out = Image(w, h);
    // Left empty when only checking, so the copy loop at the end runs zero times and never touches
    // the null `out`.
    std::vector<Color32> px(out ? static_cast<std::size_t>(w) * h : 0);
    bool cleared = false;

    // List order is drawing order: later shapes are blended over earlier ones.
    for (std::size_t i = 0; i < shapes->size(); ++i) {
        const auto& s = (*shapes)[i];
        std::string where = "shapes[" + std::to_string(i) + "]";
        if (!s.is_object() || !s.contains("type") || !s["type"].is_string()) {
            error = where + ": expected an object with a \"type\"";
            return false;
        }
        std::string type = s["type"].get<std::string>();
        ShapeStyle style;
        if (!ReadStyle(s, style, error, where)) return false;
        // Transparent pixels take the first colour so that filtering leaves no dark fringe.
        if (out && !cleared && style.hasFill) {
            // A gradient contributes its middle colour. Alpha 0 keeps these pixels invisible and
            // gives them no weight in Blend.
            Color c = style.fill.At(0.5f);
            for (auto& p : px) p = Color32{static_cast<std::uint8_t>(c.r * 255), static_cast<std::uint8_t>(c.g * 255),
                                           static_cast<std::uint8_t>(c.b * 255), 0};
            cleared = true;
        }
        if (type == "text") {
            float centre[2];
            if (!ReadTextShape(s, centre, error, where)) return false;
            if (out) PaintText(s, centre, style, w, h, px);
            continue;
        }
        ShapeField field;
        field.top = static_cast<float>(h);
        field.right = static_cast<float>(w);
        if (type == "roundedRect" || type == "ellipse") {
            if (!RectShape(s, type, field, error, where)) return false;
        } else if (type == "polygon") {
            if (!PolygonShape(s, field, error, where)) return false;
        } else {
            error = where + ".type: unknown shape \"" + type + "\" (roundedRect, ellipse, polygon, text)";
            return false;
        }
        if (out) PaintField(field, style, w, h, px);
    }
    // Pixels reach the image only after every shape succeeded. On an error found midway `out` is
    // already a new image of the right size, but holds none of the painting.
    for (std::size_t i = 0; i < px.size(); ++i) {
        out->rgba[i * 4 + 0] = px[i].r;
        out->rgba[i * 4 + 1] = px[i].g;
        out->rgba[i * 4 + 2] = px[i].b;
        out->rgba[i * 4 + 3] = px[i].a;
    }
    return true;
}

// Paints at once; on false, `error` says which entry was wrong.
bool VectorSprite::Paint(const nlohmann::json& doc, Image& out, std::string& error) {
    return PaintDescription(doc, &out, error);
}

std::shared_ptr<Sprite> VectorSprite::FromJson(const nlohmann::json& doc, const std::string& name, std::string& error) {
    // Checked now, painted when first drawn: a headless run never pays for the pixels, and a
    // screen pays only for the sprites it shows.
    if (!PaintDescription(doc, nullptr, error)) return nullptr;
    Vector4 border(0);
    if (auto it = doc.find("border"); it != doc.end()) {
        float b[4];
        if (!ReadNumbers(*it, 4, b, error, "border")) return nullptr;
        border = {b[0], b[1], b[2], b[3]};
    }
    float ppu = 100;
    if (!ReadNumber(doc, "pixelsPerUnit", 100.f, ppu, error, "")) return nullptr;
    // The indexing relies on the check above having accepted "size", and the casts cut off
    // fractions just as ReadCanvas does, so the sprite and the picture painted later agree in
    // size.
    int w = static_cast<int>(doc["size"][0].get<float>()), h = static_cast<int>(doc["size"][1].get<float>());
    Rect r{0, 0, static_cast<float>(w), static_cast<float>(h)};
    // The description and name are captured by copy, since painting may happen long after the
    // caller's document is gone.
    auto sprite = Sprite::CreateDeferred(w, h, r, {0.5f, 0.5f}, ppu, border, [doc, name, w, h] {
        auto tex = std::make_shared<Texture2D>(w, h);
        tex->SetWrapMode(TextureWrapMode::Clamp);
        tex->SetName(name);
        Image img;
        std::string err;
        // The description passed the same checks when loaded, so this does not fail.
        if (!PaintDescription(doc, &img, err)) {
            Log::ErrorF("Sprite '{}': {}", name, err);
            return tex;
        }
        std::vector<Color32> px(static_cast<std::size_t>(img.width) * img.height);
        // Works because both sides hold four bytes per pixel in r, g, b, a order.
        std::memcpy(px.data(), img.rgba.data(), img.rgba.size());
        tex->SetPixels32(px);
        tex->Apply(false);
        return tex;
    });
    if (!sprite) return nullptr;
    sprite->SetName(name);
    return sprite;
}

// Every failure returns null with a message in `error`, whether from opening, parsing or the
// description itself.
std::shared_ptr<Sprite> VectorSprite::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return nullptr;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    nlohmann::json doc;
    std::string why;
    if (!ParseJson(text, doc, why)) {
        error = "not valid JSON";
        return nullptr;
    }
    // The sprite is named after the file with its extension kept: "ui/icon.json" becomes
    // "icon.json".
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return FromJson(doc, name, error);
}

// Mirrors the checks made by the readers above, so a new shape type or key has to be added in both
// places. It is stricter in part: unknown keys and negative stroke widths are refused here, while
// the readers ignore the former and draw no stroke for the latter.
nlohmann::json VectorSprite::DescriptionSchema() {
    using J = nlohmann::json;
    auto numbers = [](int n) { return J{{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", n}, {"maxItems", n}}; };
    const J colour = {{"type", "string"}, {"description", "\"#rrggbb\", \"#rrggbbaa\" or a colour name"}};
    // Makes keys mandatory for one shape type only. An "ellipse" without "rect" fails its rule,
    // while a "text" shape does not match that condition and needs "text" and "center" instead.
    const auto needs = [](const char* type, J required) {
        return J{{"if", {{"properties", {{"type", {{"const", type}}}}}}}, {"then", {{"required", std::move(required)}}}};
    };
    J shape = {
        {"type", "object"},
        {"required", {"type"}},
        {"properties",
         {{"type", {{"enum", {"roundedRect", "ellipse", "polygon", "text"}}}},
          {"fill", colour},
          {"gradient", {{"type", "object"}, {"required", {"top", "bottom"}}, {"properties", {{"top", colour}, {"bottom", colour}}},
                        {"additionalProperties", false}}},
          {"stroke", colour},
          {"strokeWidth", {{"type", "number"}, {"minimum", 0}}},
          {"opacity", {{"type", "number"}}},
          {"rect", numbers(4)},
          {"radius", {{"type", "number"}, {"minimum", 0}}},
          {"points", {{"type", "array"}, {"items", numbers(2)}, {"minItems", 3}}},
          {"text", {{"type", "string"}}},
          {"size", {{"type", "number"}}},
          {"center", numbers(2)}}},
        {"additionalProperties", false},
        {"allOf", {needs("roundedRect", {"rect"}), needs("ellipse", {"rect"}), needs("polygon", {"points"}),
                   needs("text", {"text", "center"})}}};
    J side = {{"type", "number"}, {"minimum", 1}, {"maximum", kMaxSide}};
    return {{"type", "object"},
            {"required", {"size", "shapes"}},
            {"properties",
             {{"size", {{"type", "array"}, {"items", side}, {"minItems", 2}, {"maxItems", 2}}},
              {"border", numbers(4)},
              {"pixelsPerUnit", {{"type", "number"}, {"exclusiveMinimum", 0}}},
              {"shapes", {{"type", "array"}, {"items", shape}}}}},
            {"additionalProperties", false}};
}

}  // namespace Engine
