#include "engine/audio/Register.h"

namespace Engine {

void RegisterAudioComponents() {}

}  // namespace Engine
