/*
 * Registers the engine's audio components, then SoundManager, which adds AudioSource components to
 * its own object in Awake.
 */
#include "tarn/game/services/SoundRegister.h"

#include "tarn/engine/audio/Register.h"
#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/game/services/SoundManager.h"

namespace Tarn {

void RegisterSoundComponents() {
    Engine::RegisterAudioComponents();
    Engine::ComponentRegistry::Instance().Register<SoundManager>("SoundManager");
}

}  // namespace Tarn
