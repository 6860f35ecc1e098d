#include "engine/ui/Layout.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

namespace {
enum class Property { Min, Preferred, Flexible };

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
        if (v >= 0) return v;
    }
    float best = -1;
    for (auto& c : rect->gameObject()->Components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (dynamic_cast<LayoutElement*>(c.get())) continue;
        if (auto* e = dynamic_cast<ILayoutElement*>(c.get())) best = std::max(best, Read(*e, p, axis));
    }
    return std::max(best, 0.f);
}
}  // namespace

bool LayoutUtility::IgnoresLayout(const RectTransform* rect) {
    if (!rect) return true;
    auto* le = rect->gameObject()->GetComponent<LayoutElement>();
    return le && le->isActiveAndEnabled() && le->ignoreLayout();
}

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) { return Combined(rect, Property::Min, axis); }

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    return std::max(Combined(rect, Property::Min, axis), Combined(rect, Property::Preferred, axis));
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return Combined(rect, Property::Flexible, axis);
}

}  // namespace Engine::UI
