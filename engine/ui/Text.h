#pragma once
#include <functional>
#include <memory>
#include <string>

#include "tarn/engine/ui/Graphic.h"
#include "tarn/engine/ui/Layout.h"
#include "tarn/engine/ui/TextLayout.h"

namespace Engine {
class Font;
}

namespace Engine::UI {

// A label. With rich text on (the default) colour tags colour parts of it (see RichText.h); a
// malformed tag shows as typed. Without a font of its own it uses the UI's default font.
// How one character of a text is drawn this frame: moved (canvas units), scaled about its centre
// and faded. Layout is not affected: the characters keep their places in the line.
struct CharacterPose {
    Vector2 offset{0, 0};
    float scale = 1.f;
    float alpha = 1.f;
};

class Text final : public Graphic, public ILayoutElement {
public:
    Text() = default;

    // Called for every drawn character (index among `count`) each time the text is drawn; a text
    // animation sets it. None: every character as laid out.
    using CharacterModifier = std::function<CharacterPose(int index, int count)>;
    void SetCharacterModifier(CharacterModifier m) { characterModifier_ = std::move(m); }
    bool hasCharacterModifier() const { return static_cast<bool>(characterModifier_); }

    const std::string& text() const { return text_; }
    void SetText(std::string t) { SetLayoutInput(this, text_, std::move(t)); }
    const std::shared_ptr<Font>& font() const { return font_; }
    void SetFont(std::shared_ptr<Font> f) { SetLayoutInput(this, font_, std::move(f)); }
    // The font actually used (this text's, else the default); may be null when no font exists.
    Font* usedFont() const;
    int fontSize() const { return fontSize_; }
    void SetFontSize(int s) { SetLayoutInput(this, fontSize_, s < 1 ? 1 : s); }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    bool supportRichText() const { return supportRichText_; }
    void SetSupportRichText(bool v) { SetLayoutInput(this, supportRichText_, v); }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float v) { SetLayoutInput(this, lineSpacing_, v); }
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode m) { SetLayoutInput(this, horizontalOverflow_, m); }
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode m) { SetLayoutInput(this, verticalOverflow_, m); }

    // The layout for the rectangle as it is now (cached until something changes).
    const TextLayout& layout() const;
    // Width of the text on one line, and height when wrapped at the current width.
    float preferredWidth() const override;
    float preferredHeight() const override;
    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }

    void PopulateMesh(MeshBuilder& mesh, const GraphicContext& ctx) override;
    bool pixelSnap() const override { return true; }

    template <class V>
    void VisitFields(V& v) {
        Graphic::VisitFields(v);
        v("text", text_);
        v("font", font_);
        v("fontSize", fontSize_);
        v("alignment", alignment_);
        v("supportRichText", supportRichText_);
        v("lineSpacing", lineSpacing_);
        v("horizontalOverflow", horizontalOverflow_);
        v("verticalOverflow", verticalOverflow_);
    }

private:
    // pixelScale < 0: the canvas's scale factor.
    TextSettings Settings(const Rect& rect, float pixelScale = -1) const;
    const TextLayout& LayoutFor(const TextSettings& s, std::string_view text) const;

    std::string text_;
    CharacterModifier characterModifier_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool supportRichText_ = true;
    float lineSpacing_ = 1.f;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;

    struct Cache {
        bool valid = false;
        std::string text;
        Font* font = nullptr;
        std::size_t glyphs = 0;
        int fontSize = 0;
        float pixelScale = 0;
        Rect rect;
        TextAnchor alignment{};
        bool rich = false;
        HorizontalWrapMode h{};
        VerticalWrapMode v{};
        float lineSpacing = 0;
        Color color;
        TextLayout layout;
    };
    mutable Cache cache_;
    // Layout groups ask for the preferred size every frame; a text that did not change keeps it.
    struct PreferredCache {
        bool valid = false;
        std::string text;
        Font* font = nullptr;
        int fontSize = 0;
        float pixelScale = 0, lineSpacing = 0, width = 0;
        bool rich = false;
        HorizontalWrapMode h{};
        float value = 0;
        bool Matches(const TextSettings& s, std::string_view t) const {
            return valid && text == t && font == s.font && fontSize == s.fontSize && pixelScale == s.pixelScale &&
                   lineSpacing == s.lineSpacing && width == s.rect.width && rich == s.richText && h == s.horizontalOverflow;
        }
        void Store(const TextSettings& s, std::string_view t, float v) {
            valid = true;
            text = std::string(t);
            font = s.font;
            fontSize = s.fontSize;
            pixelScale = s.pixelScale;
            lineSpacing = s.lineSpacing;
            width = s.rect.width;
            rich = s.richText;
            h = s.horizontalOverflow;
            value = v;
        }
    };
    mutable PreferredCache preferredWidth_, preferredHeight_;
};

}  // namespace Engine::UI
