/*
 * Keeps a source's playback state and its place in the mixer's voice list in step. Play rewinds
 * and joins the list, Stop rewinds and leaves it, and disabling, destroying or changing the clip
 * goes through Stop.
 */
#include "tarn/engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "tarn/engine/audio/AudioSystem.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"

namespace Engine {

AudioSource::~AudioSource() {
    // The mixer's list holds plain pointers, so a source still in it has to leave before its
    // memory goes.
    if (mixer_) mixer_->Remove(this);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float value) { volume_ = std::isfinite(value) ? std::clamp(value, 0.f, 1.f) : 0.f; }

void AudioSource::SetPitch(float value) { pitch_ = std::isfinite(value) && value > 0.f ? value : 0.f; }

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::WarningF("Audio: cannot play \"{}\" on the disabled audio source of {}", clip_ ? clip_->Name() : "",
                      gameObject() ? gameObject()->Name() : "");
        return;
    }
    position_ = 0;
    if (!clip_) {
        Stop();
        return;
    }
    playing_ = true;
    // Add ignores a source already in this mixer, so replaying only rewinds position_ and never
    // mixes it twice.
    AudioSystem::Get().mixer().Add(this);
}

void AudioSource::Stop() {
    playing_ = false;
    position_ = 0;
    if (mixer_) mixer_->Remove(this);
}

float AudioSource::time() const {
    if (!clip_ || clip_->frequency() <= 0) return 0.f;
    return static_cast<float>(position_ / clip_->frequency());
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace Engine
