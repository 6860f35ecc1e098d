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

namespace {
// Final classes that take no part in layout.
bool Inert(const std::type_info& t) {
    return t == typeid(Transform) || t == typeid(RectTransform) || t == typeid(Canvas) || t == typeid(CanvasScaler) ||
           t == typeid(SafeArea) || t == typeid(RectMask2D) || t == typeid(Button) || t == typeid(Toggle) ||
           t == typeid(Slider) || t == typeid(InputField) || t == typeid(ScrollRect);
}
}  // namespace

ILayoutElement* AsLayoutElement(Component* c) {
    const std::type_info& t = typeid(*c);
    if (t == typeid(Image)) return static_cast<Image*>(c);
    if (t == typeid(Text)) return static_cast<Text*>(c);
    if (t == typeid(LayoutElement)) return static_cast<LayoutElement*>(c);
    if (t == typeid(VerticalLayoutGroup)) return static_cast<VerticalLayoutGroup*>(c);
    if (t == typeid(HorizontalLayoutGroup)) return static_cast<HorizontalLayoutGroup*>(c);
    if (t == typeid(ContentSizeFitter) || Inert(t)) return nullptr;
    return dynamic_cast<ILayoutElement*>(c);
}

ILayoutController* AsLayoutController(Component* c) {
    const std::type_info& t = typeid(*c);
    if (t == typeid(VerticalLayoutGroup)) return static_cast<VerticalLayoutGroup*>(c);
    if (t == typeid(HorizontalLayoutGroup)) return static_cast<HorizontalLayoutGroup*>(c);
    if (t == typeid(ContentSizeFitter)) return static_cast<ContentSizeFitter*>(c);
    if (t == typeid(Image) || t == typeid(Text) || t == typeid(LayoutElement) || Inert(t)) return nullptr;
    return dynamic_cast<ILayoutController*>(c);
}

Canvas* FindCanvas(const Transform* t, bool root) {
    Canvas* found = nullptr;
    for (; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (!go->activeInHierarchy()) continue;
        for (auto& c : go->Components()) {
            if (typeid(*c) != typeid(Canvas) || !c->isActiveAndEnabled()) continue;
            found = static_cast<Canvas*>(c.get());
            if (!root) return found;
            break;
        }
    }
    return found;
}

}  // namespace Engine::UI
