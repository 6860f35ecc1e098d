/*
 * Gathers a label's properties into a TextSettings, has LayoutText place the glyphs and turns the
 * resulting quads into mesh rectangles. Drawing and layout() share one cached layout, while the
 * preferred sizes keep small caches of their own, so measuring does not throw away the layout used
 * for drawing. The caches compare their inputs on each request, so setters need not clear them.
 */
#include "tarn/engine/ui/Text.h"

#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/Font.h"
#include "tarn/engine/ui/RectTransform.h"

namespace Engine::UI {

Font* Text::usedFont() const {
    if (font_) return font_.get();
    return FontLibrary::DefaultFont().get();
}

TextSettings Text::Settings(const Rect& rect, float pixelScale) const {
    TextSettings s;
    s.font = usedFont();
    s.fontSize = fontSize_;
    // Drawing passes the scale of its context; other callers leave the default of -1 and get the
    // canvas's scale, or 1 without a canvas.
    if (pixelScale > 0) {
        s.pixelScale = pixelScale;
    } else {
        Canvas* c = canvas();
        s.pixelScale = c ? c->scaleFactor() : 1.f;
    }
    s.alignment = alignment_;
    s.horizontalOverflow = horizontalOverflow_;
    s.verticalOverflow = verticalOverflow_;
    s.lineSpacing = lineSpacing_;
    s.richText = supportRichText_;
    s.color = finalColor();
    s.rect = rect;
    return s;
}

// The returned reference points into the cache and its contents change with the next call that has
// other inputs. A new setting that affects the layout must be added both to the comparison and to
// the copies below, or stale layouts would be returned.
const TextLayout& Text::LayoutFor(const TextSettings& s, std::string_view text) const {
    Cache& c = cache_;
    // A glyph count that moved means glyphs of this font were made since: their atlas places are
    // fixed, so the layout stays valid; only settings and text invalidate it.
    if (c.valid && c.text == text && c.font == s.font && c.fontSize == s.fontSize && c.pixelScale == s.pixelScale &&
        c.rect == s.rect && c.alignment == s.alignment && c.rich == s.richText && c.h == s.horizontalOverflow &&
        c.v == s.verticalOverflow && c.lineSpacing == s.lineSpacing && c.color == s.color)
        return c.layout;
    c.layout = LayoutText(text, s);
    c.valid = true;
    c.text = std::string(text);
    c.font = s.font;
    c.fontSize = s.fontSize;
    c.pixelScale = s.pixelScale;
    c.rect = s.rect;
    c.alignment = s.alignment;
    c.rich = s.richText;
    c.h = s.horizontalOverflow;
    c.v = s.verticalOverflow;
    c.lineSpacing = s.lineSpacing;
    c.color = s.color;
    return c.layout;
}

const TextLayout& Text::layout() const {
    auto* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    return LayoutFor(Settings(r), text_);
}

float Text::preferredWidth() const {
    // With wrapping off the rectangle has no effect on the width, so an empty one keeps the cached
    // value good when the label is resized.
    TextSettings s = Settings(Rect{0, 0, 0, 0});
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    if (!preferredWidth_.Matches(s, text_)) preferredWidth_.Store(s, text_, LayoutText(text_, s).width);
    return preferredWidth_.value;
}

float Text::preferredHeight() const {
    auto* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    // The real width matters here because it decides where lines wrap, and so how many there are.
    TextSettings s = Settings(r);
    s.verticalOverflow = VerticalWrapMode::Overflow;
    if (!preferredHeight_.Matches(s, text_)) preferredHeight_.Store(s, text_, LayoutText(text_, s).height);
    return preferredHeight_.value;
}

void Text::PopulateMesh(MeshBuilder& mesh, const GraphicContext& ctx) {
    Font* font = usedFont();
    if (!font) return;
    auto* rt = rectTransform();
    const TextLayout& l = LayoutFor(Settings(rt ? rt->rect() : Rect{}, ctx.scaleFactor), text_);
    const int count = static_cast<int>(l.quads.size());
    for (int i = 0; i < count; ++i) {
        const auto& q = l.quads[static_cast<std::size_t>(i)];
        // Set for each quad, as glyphs of one text can lie on different atlas pages.
        mesh.SetTexture(font->page(q.page));
        if (!characterModifier_) {
            mesh.AddRect(q.x0, q.y0, q.x1, q.y1, q.uv, q.color);
            continue;
        }
        // The index and count run over drawn quads, so characters without a quad, such as line
        // breaks, are not counted.
        const CharacterPose p = characterModifier_(i, count);
        // The centre is moved first and the scaled half size is then applied around it: a quad
        // from 10 to 20 with offset 3 and scale 2 has centre 18 and half width 10, so it spans 8
        // to 28.
        const float cx = (q.x0 + q.x1) * 0.5f + p.offset.x, cy = (q.y0 + q.y1) * 0.5f + p.offset.y;
        const float hw = (q.x1 - q.x0) * 0.5f * p.scale, hh = (q.y1 - q.y0) * 0.5f * p.scale;
        Color c = q.color;
        c.a *= p.alpha;
        mesh.AddRect(cx - hw, cy - hh, cx + hw, cy + hh, q.uv, c);
    }
}

}  // namespace Engine::UI
