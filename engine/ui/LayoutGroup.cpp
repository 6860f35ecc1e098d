/*
 * Runs layout in two stages, one axis at a time, with 0 for x and 1 for y. The
 * CalculateLayoutInput calls gather the children and total their minimum, preferred and flexible
 * sizes; the SetLayout calls then divide the group's actual rectangle among those children. The
 * second stage reads the child list and totals left by the first, so an axis has to be calculated
 * before it is placed. ContentSizeFitter instead resizes its own rectangle to the minimum or
 * preferred size wished for.
 */
#include "tarn/engine/ui/LayoutGroup.h"

#include <algorithm>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/UiSystem.h"

namespace Engine::UI {

namespace {
float AxisOf(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float RectSize(const RectTransform* r, int axis) {
    Rect rc = r->rect();
    return axis == 0 ? rc.width : rc.height;
}
}  // namespace

void HorizontalOrVerticalLayoutGroup::OnEnable() {
    LayoutChanged(this);
    UiSystem::Get().Register(this);
}

void HorizontalOrVerticalLayoutGroup::OnDisable() {
    LayoutChanged(this);
    // Find can give null, and then there is nothing to unregister from.
    if (auto* ui = UiSystem::Find()) ui->Unregister(this);
}

// Rebuilds the list in sibling order, without inactive children, those lacking a RectTransform and
// those that LayoutUtility says to ignore. Both calculation steps call it, so the placement that
// follows works on the list of the latest one.
void HorizontalOrVerticalLayoutGroup::CollectChildren() {
    children_.clear();
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* go = t->GetChild(i)->gameObject();
        if (!go->activeInHierarchy()) continue;
        auto* rt = RectTransform::Of(go);
        if (!rt || LayoutUtility::IgnoresLayout(rt)) continue;
        children_.push_back(rt);
    }
    if (reverseArrangement_) std::reverse(children_.begin(), children_.end());
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    CollectChildren();
    CalcAlongAxis(0);
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputVertical() {
    CollectChildren();
    CalcAlongAxis(1);
}

void HorizontalOrVerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0); }
void HorizontalOrVerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1); }

float HorizontalOrVerticalLayoutGroup::AlignmentOnAxis(int axis) const {
    return axis == 0 ? AnchorColumn(childAlignment_) : AnchorRow(childAlignment_);
}

void HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform* child, int axis, float& min, float& preferred,
                                                  float& flexible) const {
    bool control = axis == 0 ? childControlWidth_ : childControlHeight_;
    bool expand = axis == 0 ? childForceExpandWidth_ : childForceExpandHeight_;
    // A child the group does not size counts with its present size as both minimum and preferred,
    // so its cell is never squeezed below that.
    if (!control) {
        min = preferred = RectSize(child, axis);
        flexible = 0;
    } else {
        LayoutUtility::GetSizes(child, axis, min, preferred, flexible);
    }
    // Forced expansion gives even an inflexible child a weight of 1; a larger weight of its own is
    // kept.
    if (expand) flexible = std::max(flexible, 1.f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis) {
    float pad = axis == 0 ? padding_.horizontal() : padding_.vertical();
    float totalMin = pad, totalPreferred = pad, totalFlexible = 0;
    // True when the axis runs across the stacking direction, such as the width of a column.
    bool alongOtherAxis = vertical_ != (axis == 1);
    for (RectTransform* c : children_) {
        float min, pref, flex;
        ChildSizes(c, axis, min, pref, flex);
        // Across the stack the children lie side by side in the same space, so the largest wish
        // counts. Along it the wishes add up.
        if (alongOtherAxis) {
            totalMin = std::max(min + pad, totalMin);
            totalPreferred = std::max(pref + pad, totalPreferred);
            totalFlexible = std::max(flex, totalFlexible);
        } else {
            totalMin += min + spacing_;
            totalPreferred += pref + spacing_;
            totalFlexible += flex;
        }
    }
    // The loop added a spacing after each child, the last included, so one is taken back. Three
    // children of 20 with spacing 5 and padding 10 give 10 + 75 - 5 = 80. An empty group keeps
    // just its padding.
    if (!alongOtherAxis && !children_.empty()) {
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    totalMin_[axis] = totalMin;
    totalPreferred_[axis] = std::max(totalMin, totalPreferred);
    totalFlexible_[axis] = totalFlexible;
}

// Gives the start position for content of the given size, measured from the left or top edge. The
// alignment fraction decides how much of the spare room goes before the content: with 100
// available, padding 10 on each side, content 40 and alignment 0.5, the start is 10 + 40 * 0.5 =
// 30.
float HorizontalOrVerticalLayoutGroup::StartOffset(int axis, float requiredWithoutPadding) const {
    float pad = axis == 0 ? padding_.horizontal() : padding_.vertical();
    float available = RectSize(RectTransform::Of(gameObject()), axis);
    float surplus = available - (requiredWithoutPadding + pad);
    return (axis == 0 ? padding_.left : padding_.top) + surplus * AlignmentOnAxis(axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size,
                                                        bool setSize) {
    // Children hang from the group's top-left corner, x growing right and y growing down.
    Vector2 aMin = child->anchorMin(), aMax = child->anchorMax(), sd = child->sizeDelta();
    if (axis == 0) { aMin.x = 0; aMax.x = 0; } else { aMin.y = 1; aMax.y = 1; }
    // With both anchors on one point the size delta is the whole size on this axis. When the size
    // is not to be set, the child's own delta replaces the argument for the pivot arithmetic
    // below.
    if (setSize) { if (axis == 0) sd.x = size; else sd.y = size; }
    else size = AxisOf(sd, axis);
    child->SetLayoutValues(aMin, aMax, child->pivot(), sd);
    // Read back so that the coordinate on the other axis is kept as it is.
    Vector2 ap = child->anchoredPosition();
    Vector2 pivot = child->pivot();
    // The anchored position belongs to the pivot, not the corner. A child at 10 from the top, 40
    // high with pivot 0.5, gets y = -10 - 20 = -30.
    if (axis == 0) ap.x = pos + size * pivot.x;
    else ap.y = -pos - size * (1.f - pivot.y);
    child->SetAnchoredPosition(ap);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
    RectTransform* self = RectTransform::Of(gameObject());
    if (!self) return;
    float size = RectSize(self, axis);
    bool control = axis == 0 ? childControlWidth_ : childControlHeight_;
    float align = AlignmentOnAxis(axis);
    float pad = axis == 0 ? padding_.horizontal() : padding_.vertical();
    bool alongOtherAxis = vertical_ != (axis == 1);

    if (alongOtherAxis) {
        float inner = size - pad;
        for (RectTransform* c : children_) {
            float min, pref, flex;
            ChildSizes(c, axis, min, pref, flex);
            // The child takes the inner room, but no less than its minimum and, unless flexible,
            // no more than its preferred size. With inner 80, minimum 10 and preferred 50 it gets
            // 50, or 80 if flexible. The inner max keeps the upper bound from falling below the
            // lower, which std::clamp requires.
            float required = std::clamp(inner, min, std::max(min, flex > 0 ? size : pref));
            float start = StartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(c, axis, start, required, true);
            } else {
                // The size stays, so only the place within the cell follows the alignment: a 40
                // wide child in a 60 wide cell at 0.5 moves in by 10.
                float offsetInCell = (required - RectSize(c, axis)) * align;
                SetChildAlongAxis(c, axis, start + offsetInCell, 0, false);
            }
        }
        return;
    }

    float pos = axis == 0 ? padding_.left : padding_.top;
    float flexibleMultiplier = 0;
    float surplus = size - totalPreferred_[axis];
    if (surplus > 0) {
        // Spare room either shifts the whole row by the alignment, when no child is flexible, or
        // is shared by weight. A surplus of 100 with weights 1 and 3 gives 25 and 75. The padding
        // is subtracted because StartOffset adds it again.
        if (totalFlexible_[axis] == 0) pos = StartOffset(axis, totalPreferred_[axis] - pad);
        else flexibleMultiplier = surplus / totalFlexible_[axis];
    }
    float minMaxLerp = 0;
    // Between the minimum and preferred totals, all children shrink by the same fraction: a size
    // of 150 between 100 and 200 gives 0.5. Below the minimum total the fraction stays 0 and the
    // children run past the edge. Equal totals are skipped to avoid dividing by zero.
    if (totalMin_[axis] != totalPreferred_[axis])
        minMaxLerp = Mathf::Clamp01((size - totalMin_[axis]) / (totalPreferred_[axis] - totalMin_[axis]));
    for (RectTransform* c : children_) {
        float min, pref, flex;
        ChildSizes(c, axis, min, pref, flex);
        float childSize = Mathf::LerpUnclamped(min, pref, minMaxLerp) + flex * flexibleMultiplier;
        if (control) {
            SetChildAlongAxis(c, axis, pos, childSize, true);
        } else {
            float offsetInCell = (childSize - RectSize(c, axis)) * align;
            SetChildAlongAxis(c, axis, pos + offsetInCell, 0, false);
        }
        pos += childSize + spacing_;
    }
}

void ContentSizeFitter::Fit(int axis) {
    FitMode mode = axis == 0 ? horizontalFit_ : verticalFit_;
    if (mode == FitMode::Unconstrained) return;
    auto* rt = RectTransform::Of(gameObject());
    if (!rt) return;
    float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    // The size goes through the anchors, so a stretched element also ends up with exactly this
    // size.
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

}  // namespace Engine::UI
