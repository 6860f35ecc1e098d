/*
 * Ties the audio types to the engine's registries: AudioSource by its component name, AudioClip by
 * a loader that hands over the file path and error string.
 */
#include "tarn/engine/audio/Register.h"

#include "tarn/engine/audio/AudioClip.h"
#include "tarn/engine/audio/AudioSource.h"
#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/ComponentRegistry.h"

namespace Engine {

void RegisterAudioComponents() {
    ComponentRegistry::Instance().Register<AudioSource>("AudioSource");
    Assets::RegisterLoader<AudioClip>([](const std::string& file, std::string& error) {
        return AudioClip::LoadFromFile(file, &error);
    });
}

}  // namespace Engine
