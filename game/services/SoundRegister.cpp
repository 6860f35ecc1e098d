/*
 * Registers the engine's audio components and then SoundManager, which adds AudioSource components
 * to its own object.
 */
#include "game/services/SoundRegister.h"

#include "engine/audio/Register.h"
#include "engine/content/ComponentRegistry.h"
#include "game/services/SoundManager.h"

namespace Tarn {

void RegisterSoundComponents() {
    Engine::RegisterAudioComponents();
    Engine::ComponentRegistry::Instance().Register<SoundManager>("SoundManager");
}

}  // namespace Tarn
