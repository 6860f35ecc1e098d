#pragma once
#include <utility>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/ui/TextAnchor.h"

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

// Puts the canvas above a component's object up for layout (see Canvas::layoutDirty).
void LayoutChanged(const Component* c);
// Sets a value that layout reads; only a real change puts the owner's canvas up for layout.
template <class T, class U>
void SetLayoutInput(const Component* owner, T& field, U&& value) {
    if (field == value) return;
    field = std::forward<U>(value);
    LayoutChanged(owner);
}

// Something that tells layout groups how big it wants to be. A value below 0 means "no opinion".
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    // Called bottom-up before the sizes are read, horizontal first (a wrapped text's height
    // depends on the width it was given).
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
};

// Something that sets the sizes and positions of rectangles (its children or itself), top-down.
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// Fixed layout wishes for one element, overriding what its other components would say.
class LayoutElement final : public Component, public ILayoutElement {
public:
    LayoutElement() = default;

    bool ignoreLayout() const { return ignoreLayout_; }
    void SetIgnoreLayout(bool v) { SetLayoutInput(this, ignoreLayout_, v); }
    float minWidth() const override { return minWidth_; }
    float preferredWidth() const override { return preferredWidth_; }
    float flexibleWidth() const override { return flexibleWidth_; }
    float minHeight() const override { return minHeight_; }
    float preferredHeight() const override { return preferredHeight_; }
    float flexibleHeight() const override { return flexibleHeight_; }
    void SetMinWidth(float v) { SetLayoutInput(this, minWidth_, v); }
    void SetPreferredWidth(float v) { SetLayoutInput(this, preferredWidth_, v); }
    void SetFlexibleWidth(float v) { SetLayoutInput(this, flexibleWidth_, v); }
    void SetMinHeight(float v) { SetLayoutInput(this, minHeight_, v); }
    void SetPreferredHeight(float v) { SetLayoutInput(this, preferredHeight_, v); }
    void SetFlexibleHeight(float v) { SetLayoutInput(this, flexibleHeight_, v); }

    template <class V>
    void VisitFields(V& v) {
        v("ignoreLayout", ignoreLayout_);
        v("minWidth", minWidth_);
        v("minHeight", minHeight_);
        v("preferredWidth", preferredWidth_);
        v("preferredHeight", preferredHeight_);
        v("flexibleWidth", flexibleWidth_);
        v("flexibleHeight", flexibleHeight_);
    }

protected:
    void OnEnable() override { LayoutChanged(this); }
    void OnDisable() override { LayoutChanged(this); }

private:
    bool ignoreLayout_ = false;
    float minWidth_ = -1, preferredWidth_ = -1, flexibleWidth_ = -1;
    float minHeight_ = -1, preferredHeight_ = -1, flexibleHeight_ = -1;
};

// Reads the combined layout wishes of an element: a LayoutElement's own values win, otherwise the
// largest value any of the element's components gives, otherwise 0.
class LayoutUtility {
public:
    static float GetMinSize(const RectTransform* rect, int axis);
    static float GetPreferredSize(const RectTransform* rect, int axis);
    static float GetFlexibleSize(const RectTransform* rect, int axis);
    // All three at once (one look at the element's components).
    static void GetSizes(const RectTransform* rect, int axis, float& min, float& preferred, float& flexible);
    static bool IgnoresLayout(const RectTransform* rect);
};

}  // namespace Engine::UI
