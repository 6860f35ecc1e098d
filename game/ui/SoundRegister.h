#pragma once

namespace Tarn {

// Registers the audio engine (AudioSource, the clip loader) and the sound components of the game
// (SoundManager, UISelectableSoundHelper) with the content registry.
void RegisterSoundComponents();

}  // namespace Tarn
