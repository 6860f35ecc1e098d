/*
 * Casts components to their layout roles by kind and finds the canvas an object belongs to by
 * walking up its parents.
 */
#include "engine/ui/ComponentKinds.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace Engine::UI {

ILayoutElement* AsLayoutElement(Component* c) { return ComponentCast<ILayoutElement>(c); }

ILayoutController* AsLayoutController(Component* c) { return ComponentCast<ILayoutController>(c); }

Canvas* FindCanvas(const Transform* t, bool root) {
    Canvas* found = nullptr;
    for (; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        // An inactive object is passed over but the walk goes on, so a canvas higher up can still
        // be found.
        if (!go->activeInHierarchy()) continue;
        for (auto& c : go->Components()) {
            if (!c->Is<Canvas>() || !c->isActiveAndEnabled()) continue;
            found = static_cast<Canvas*>(c.get());
            if (!root) return found;
            // Leaves only the component loop: the climb continues, and a canvas found higher up
            // replaces this one, so the topmost remains.
            break;
        }
    }
    return found;
}

}  // namespace Engine::UI
