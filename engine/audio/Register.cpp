/*
 * Ties audio to the content side: AudioSource is registered under a string name, AudioClip through
 * a loader that hands its `error` on to LoadFromFile.
 */
#include "engine/audio/Register.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"

namespace Engine {

void RegisterAudioComponents() {
    ComponentRegistry::Instance().Register<AudioSource>("AudioSource");
    Assets::RegisterLoader<AudioClip>([](const std::string& file, std::string& error) {
        return AudioClip::LoadFromFile(file, &error);
    });
}

}  // namespace Engine
