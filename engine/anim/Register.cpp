/*
 * Binds the Animator type to the string "Animator" in the shared ComponentRegistry.
 */
#include "tarn/engine/anim/Register.h"

#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/content/ComponentRegistry.h"

namespace Engine {

void RegisterAnimComponents() { ComponentRegistry::Instance().Register<Animator>("Animator"); }

}  // namespace Engine
