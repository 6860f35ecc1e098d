/*
 * Works out how large an element wants to be by asking the layout components on its object.
 * Single-value queries go through Combined, while GetSizes gathers min, preferred and flexible in
 * one pass over the components. Both skip disabled components, let a LayoutElement override the
 * others value by value, and turn "no opinion" into 0.
 */
#include "tarn/engine/ui/Layout.h"

#include <algorithm>
#include <typeinfo>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/ComponentKinds.h"
#include "tarn/engine/ui/RectTransform.h"

namespace Engine::UI {

namespace {
enum class Property { Min, Preferred, Flexible };

// Axis 0 reads widths; any other axis reads heights.
float Read(const ILayoutElement& e, Property p, int axis) {
    switch (p) {
        case Property::Min: return axis == 0 ? e.minWidth() : e.minHeight();
        case Property::Preferred: return axis == 0 ? e.preferredWidth() : e.preferredHeight();
        case Property::Flexible: return axis == 0 ? e.flexibleWidth() : e.flexibleHeight();
    }
    return -1;
}

float Combined(const RectTransform* rect, Property p, int axis) {
    if (!rect) return 0;
    if (auto* le = rect->gameObject()->GetComponent<LayoutElement>(); le && le->isActiveAndEnabled()) {
        float v = Read(*le, p, axis);
        // A negative value leaves this one property to the other components, even if the
        // LayoutElement sets the rest.
        if (v >= 0) return v;
    }
    float best = -1;
    for (auto& c : rect->gameObject()->Components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (ComponentCast<LayoutElement>(c.get())) continue;
        if (auto* e = ComponentCast<ILayoutElement>(c.get())) best = std::max(best, Read(*e, p, axis));
    }
    return std::max(best, 0.f);
}
}  // namespace

void LayoutChanged(const Component* c) { Canvas::MarkLayoutDirty(c); }

void LayoutUtility::GetSizes(const RectTransform* rect, int axis, float& min, float& preferred, float& flexible) {
    min = preferred = flexible = 0;
    if (!rect) return;
    float best[3] = {-1, -1, -1};
    float fixed[3] = {-1, -1, -1};
    for (auto& c : rect->gameObject()->Components()) {
        if (!c->isActiveAndEnabled()) continue;
        auto* e = AsLayoutElement(c.get());
        if (!e) continue;
        // Kept apart so that a LayoutElement's value wins even when it is smaller: 20 there beats
        // 80 from an image.
        float* into = c->Is<LayoutElement>() ? fixed : best;
        for (int p = 0; p < 3; ++p) into[p] = std::max(into[p], Read(*e, static_cast<Property>(p), axis));
    }
    float v[3];
    for (int p = 0; p < 3; ++p) v[p] = fixed[p] >= 0 ? fixed[p] : std::max(best[p], 0.f);
    min = v[0];
    // Preferred is raised to at least the minimum: min 50 with preferred 30 gives 50.
    preferred = std::max(v[0], v[1]);
    flexible = v[2];
}

bool LayoutUtility::IgnoresLayout(const RectTransform* rect) {
    // A null rectangle counts as ignored, so callers can skip it without a separate check.
    if (!rect) return true;
    for (auto& c : rect->gameObject()->Components())
        if (c->Is<LayoutElement>() && c->isActiveAndEnabled() && static_cast<LayoutElement*>(c.get())->ignoreLayout())
            return true;
    return false;
}

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) { return Combined(rect, Property::Min, axis); }

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    // Applies the same floor as GetSizes, so both routes give one preferred size.
    return std::max(Combined(rect, Property::Min, axis), Combined(rect, Property::Preferred, axis));
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return Combined(rect, Property::Flexible, axis);
}

}  // namespace Engine::UI
