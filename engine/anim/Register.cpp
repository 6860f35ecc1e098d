/*
 * Enters Animator in the shared ComponentRegistry under the name "Animator".
 */
#include "engine/anim/Register.h"

#include "engine/anim/Animator.h"
#include "engine/content/ComponentRegistry.h"

namespace Engine {

void RegisterAnimComponents() { ComponentRegistry::Instance().Register<Animator>("Animator"); }

}  // namespace Engine
