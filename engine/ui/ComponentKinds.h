#pragma once
#include <typeinfo>

#include "engine/core/Component.h"

namespace Engine {
class Canvas;
}

namespace Engine::UI {

class ILayoutElement;
class ILayoutController;

// The layout and drawing passes look at every component of every UI object each frame. Casting
// through the class hierarchy for each of them costs more than the layout itself, so the UI's own
// final classes are told apart by their exact type, and only other types are cast.
ILayoutElement* AsLayoutElement(Component* c);
ILayoutController* AsLayoutController(Component* c);
// The first Canvas from `t` up through its parents (null: none); `root` takes the topmost one.
Canvas* FindCanvas(const Transform* t, bool root);

}  // namespace Engine::UI
