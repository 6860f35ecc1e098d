/*
 * Gives start-up code an empty function to call for this module.
 */
#include "tarn/engine/input/Register.h"

namespace Engine {

void RegisterInputComponents() {}

}  // namespace Engine
