/*
 * Does nothing when called: the body is empty, so repeated calls have no effect.
 */
#include "tarn/engine/content/Register.h"

namespace Engine {

void RegisterContentComponents() {}

}  // namespace Engine
