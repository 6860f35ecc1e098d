#pragma once

namespace Tarn {

// Registers the audio engine (AudioSource, the clip loader) and the game's SoundManager with the
// content registry (the UI's click-sound helper is registered with the UI).
void RegisterSoundComponents();

}  // namespace Tarn
