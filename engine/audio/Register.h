#pragma once

namespace Engine {

// Registers AudioSource with the component registry and the AudioClip loader for WAV and OGG files.
void RegisterAudioComponents();

}  // namespace Engine
