#pragma once
#include "tarn/engine/core/Component.h"

namespace Engine {
class Canvas;
}

namespace Engine::UI {

class ILayoutElement;
class ILayoutController;

// The layout and drawing passes look at every component of every UI object: the casts go by the
// component's kind (ComponentCast), never through the class hierarchy.
ILayoutElement* AsLayoutElement(Component* c);
ILayoutController* AsLayoutController(Component* c);
// The first Canvas from `t` up through its parents (null: none); `root` takes the topmost one.
Canvas* FindCanvas(const Transform* t, bool root);

}  // namespace Engine::UI
