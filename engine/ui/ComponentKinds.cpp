/*
 * Casts components to the layout interfaces and searches upwards for the canvas an object belongs
 * to. Only enabled canvases on active objects count in that search.
 */
#include "tarn/engine/ui/ComponentKinds.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/CanvasScaler.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/InputField.h"
#include "tarn/engine/ui/LayoutGroup.h"
#include "tarn/engine/ui/RectMask2D.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/SafeArea.h"
#include "tarn/engine/ui/ScrollRect.h"
#include "tarn/engine/ui/Slider.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/engine/ui/Toggle.h"

namespace Engine::UI {

ILayoutElement* AsLayoutElement(Component* c) { return ComponentCast<ILayoutElement>(c); }

ILayoutController* AsLayoutController(Component* c) { return ComponentCast<ILayoutController>(c); }

Canvas* FindCanvas(const Transform* t, bool root) {
    Canvas* found = nullptr;
    for (; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        // Skips the object but not its parents, so a search from a hidden element can still reach
        // an active canvas above it.
        if (!go->activeInHierarchy()) continue;
        for (auto& c : go->Components()) {
            if (!c->Is<Canvas>() || !c->isActiveAndEnabled()) continue;
            found = static_cast<Canvas*>(c.get());
            if (!root) return found;
            // Leaves only the component loop. The climb goes on, and a canvas found higher up
            // replaces this one.
            break;
        }
    }
    return found;
}

}  // namespace Engine::UI
