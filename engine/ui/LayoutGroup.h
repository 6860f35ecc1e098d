/*
 * Declares a row or column layout group and a fitter that sizes its own object. Both are layout
 * controllers whose horizontal and vertical steps are separate calls, while the group is also a
 * layout element that reports sizes. Changes to their settings pass through SetLayoutInput, and
 * enabling or disabling them calls LayoutChanged. The reported sizes are results stored by the
 * calculation calls, so they are only as fresh as the last of these.
 */
#pragma once
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/ui/Layout.h"
#include "tarn/engine/ui/TextAnchor.h"

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

// Places the active children of its object in a row (horizontal) or a column (vertical, top to
// bottom), inside the padding, with spacing between them. With childControlWidth/Height the
// group also sizes the children from their layout wishes; with childForceExpand the children
// share the spare room. The group reports the room its children need, so a ContentSizeFitter
// (or an outer group) can size it.
class HorizontalOrVerticalLayoutGroup : public Component, public ILayoutElement, public ILayoutController {
public:
    const RectOffset& padding() const { return padding_; }
    // The setters hand the field and the new value to SetLayoutInput instead of assigning
    // directly; a new layout setting should do the same.
    void SetPadding(const RectOffset& p) { SetLayoutInput(this, padding_, p); }
    TextAnchor childAlignment() const { return childAlignment_; }
    void SetChildAlignment(TextAnchor a) { SetLayoutInput(this, childAlignment_, a); }
    float spacing() const { return spacing_; }
    void SetSpacing(float s) { SetLayoutInput(this, spacing_, s); }
    bool childForceExpandWidth() const { return childForceExpandWidth_; }
    bool childForceExpandHeight() const { return childForceExpandHeight_; }
    void SetChildForceExpandWidth(bool v) { SetLayoutInput(this, childForceExpandWidth_, v); }
    void SetChildForceExpandHeight(bool v) { SetLayoutInput(this, childForceExpandHeight_, v); }
    bool childControlWidth() const { return childControlWidth_; }
    bool childControlHeight() const { return childControlHeight_; }
    void SetChildControlWidth(bool v) { SetLayoutInput(this, childControlWidth_, v); }
    void SetChildControlHeight(bool v) { SetLayoutInput(this, childControlHeight_, v); }
    bool reverseArrangement() const { return reverseArrangement_; }
    void SetReverseArrangement(bool v) { SetLayoutInput(this, reverseArrangement_, v); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    // These six return stored totals without computing anything, and read 0 until the first
    // calculation of their axis. They include the padding, and the preferred size is never below
    // the minimum.
    float minWidth() const override { return totalMin_[0]; }
    float preferredWidth() const override { return totalPreferred_[0]; }
    float flexibleWidth() const override { return totalFlexible_[0]; }
    float minHeight() const override { return totalMin_[1]; }
    float preferredHeight() const override { return totalPreferred_[1]; }
    float flexibleHeight() const override { return totalFlexible_[1]; }

    // Passes the settings straight to the visitor, so whatever a visitor writes bypasses
    // SetLayoutInput. The direction is left out because the derived class fixes it, and the child
    // list and totals because each calculation rebuilds them.
    template <class V>
    void VisitFields(V& v) {
        v("padding", padding_);
        v("childAlignment", childAlignment_);
        v("spacing", spacing_);
        v("childForceExpandWidth", childForceExpandWidth_);
        v("childForceExpandHeight", childForceExpandHeight_);
        v("childControlWidth", childControlWidth_);
        v("childControlHeight", childControlHeight_);
        v("reverseArrangement", reverseArrangement_);
    }

protected:
    // Protected, so a group is made through a derived class that settles the direction for good.
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
    void OnEnable() override;
    void OnDisable() override;

private:
    void CollectChildren();
    void CalcAlongAxis(int axis);
    void SetChildrenAlongAxis(int axis);
    void ChildSizes(const RectTransform* child, int axis, float& min, float& preferred, float& flexible) const;
    // The size passed in must exclude the padding, which is added inside, and the object must have
    // a RectTransform.
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float AlignmentOnAxis(int axis) const;
    // Position is measured from the group's left or top edge; size is ignored when setSize is
    // false.
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size, bool setSize);

    // Stacking direction: true for a column, false for a row. Together with an axis number it
    // tells whether sizes are summed or the largest is taken.
    bool vertical_;
    RectOffset padding_;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
    float spacing_ = 0;
    // With control and expansion both on by default, a new group stretches its children to fill
    // it.
    bool childForceExpandWidth_ = true;
    bool childForceExpandHeight_ = true;
    bool childControlWidth_ = true;
    bool childControlHeight_ = true;
    bool reverseArrangement_ = false;

    // Not owned. Filled by the calculation calls and read by the placement calls, so the children
    // must stay alive in between.
    std::vector<RectTransform*> children_;
    // Totals indexed by axis, 0 for width and 1 for height, so the same code serves both
    // directions.
    float totalMin_[2] = {0, 0};
    float totalPreferred_[2] = {0, 0};
    float totalFlexible_[2] = {0, 0};
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Sizes its own rectangle from its layout wishes (for example a list's content area from the
// layout group on the same object), per axis.
class ContentSizeFitter final : public Component, public ILayoutController {
public:
    // Unconstrained leaves the axis untouched. It is the default for both axes, so a new fitter
    // changes nothing until a mode is chosen.
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    ContentSizeFitter() = default;
    FitMode horizontalFit() const { return horizontalFit_; }
    FitMode verticalFit() const { return verticalFit_; }
    void SetHorizontalFit(FitMode m) { SetLayoutInput(this, horizontalFit_, m); }
    void SetVerticalFit(FitMode m) { SetLayoutInput(this, verticalFit_, m); }

    // Each axis is fitted in its own step, so a height can depend on a width already set.
    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }

    // The modes are handed over directly, without the LayoutInput step that the setters take.
    template <class V>
    void VisitFields(V& v) {
        v("horizontalFit", horizontalFit_);
        v("verticalFit", verticalFit_);
    }

protected:
    // Neither call resizes anything; the size changes when a layout step calls Fit. Disabling
    // leaves the last fitted size in place.
    void OnEnable() override { LayoutChanged(this); }
    void OnDisable() override { LayoutChanged(this); }

private:
    void Fit(int axis);
    FitMode horizontalFit_ = FitMode::Unconstrained;
    FitMode verticalFit_ = FitMode::Unconstrained;
};

}  // namespace Engine::UI
