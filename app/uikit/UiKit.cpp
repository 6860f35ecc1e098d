/*
 * Builds screens from small pieces: Node, Fill and Row create rectangles under a parent, while
 * AddImage, AddText and Column add a component to a rectangle that already exists. Each returns
 * what it made, so a caller can nest further calls or adjust the result. A sprite that fails to
 * load is passed on as null and does not stop the screen from being built.
 */
#include "tarn/app/uikit/UiKit.h"

#include <utility>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/LayoutGroup.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Sprite.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/engine/ui/VectorSprite.h"

namespace UiKit {

using namespace Engine;

std::shared_ptr<Sprite> LoadSprite(const std::string& contentRoot, const char* name, const char* who) {
    std::string error;
    auto s = VectorSprite::LoadFile(contentRoot + "/ui/sprites/" + name + ".sprite.json", error);
    if (!s) Log::WarningF("{}: sprite {} not drawn ({}); plain colour instead", who, name, error);
    return s;
}

RectTransform* Node(RectTransform* parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                    Vector2 pos, Vector2 size) {
    auto* r = RectTransform::Create(name, parent);
    r->SetLayoutValues(anchorMin, anchorMax, pivot, size);
    r->SetAnchoredPosition(pos);
    return r;
}

RectTransform* Fill(RectTransform* parent, const char* name, float inset) {
    // The anchors span the parent, so the size is relative to it: an inset of 10 gives -20, which
    // leaves 180 of a parent 200 wide, 10 on each side.
    return Node(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * inset, -2 * inset});
}

UI::Image* AddImage(RectTransform* r, const std::shared_ptr<Sprite>& sprite, Color color, bool sliced) {
    auto* img = r->gameObject()->AddComponent<UI::Image>();
    img->SetSprite(sprite);
    img->SetColor(color);
    if (sliced) img->SetType(UI::Image::Type::Sliced);
    return img;
}

UI::Text* AddText(RectTransform* r, std::string text, int size, Color color, UI::TextAnchor align) {
    auto* t = r->gameObject()->AddComponent<UI::Text>();
    t->SetText(std::move(text));
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetAlignment(align);
    t->SetRaycastTarget(false);
    return t;
}

UI::VerticalLayoutGroup* Column(RectTransform* r, UI::RectOffset padding, float spacing) {
    auto* g = r->gameObject()->AddComponent<UI::VerticalLayoutGroup>();
    g->SetPadding(padding);
    g->SetSpacing(spacing);
    // Spare height is not shared out among the children, so rows keep the height they ask for.
    g->SetChildForceExpandHeight(false);
    g->SetChildForceExpandWidth(true);
    return g;
}

RectTransform* Row(RectTransform* column, const char* name, float height) {
    auto* r = RectTransform::Create(name, column);
    auto* le = r->gameObject()->AddComponent<UI::LayoutElement>();
    // Minimum and preferred height are equal, so the layout has no smaller height to shrink the
    // row to when space is short.
    le->SetPreferredHeight(height);
    le->SetMinHeight(height);
    return r;
}

}  // namespace UiKit
