/*
 * Fills the shared component registry, the engine's audio types first and then the game's two
 * sound types, each under its class name as the key.
 */
#include "game/ui/SoundRegister.h"

#include "engine/audio/Register.h"
#include "engine/content/ComponentRegistry.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UISelectableSoundHelper.h"

namespace Tarn {

void RegisterSoundComponents() {
    Engine::RegisterAudioComponents();
    auto& r = Engine::ComponentRegistry::Instance();
    r.Register<SoundManager>("SoundManager");
    r.Register<UISelectableSoundHelper>("UISelectableSoundHelper");
}

}  // namespace Tarn
