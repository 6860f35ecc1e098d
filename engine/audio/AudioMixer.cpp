#include "tarn/engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "tarn/engine/audio/AudioSource.h"

namespace Engine {

AudioMixer::~AudioMixer() {
    for (AudioSource* s : voices_) {
        s->mixer_ = nullptr;
        s->playing_ = false;
    }
}

void AudioMixer::Add(AudioSource* source) {
    if (source->mixer_ == this) return;
    source->mixer_ = this;
    voices_.push_back(source);
}

void AudioMixer::Remove(AudioSource* source) {
    if (source->mixer_ != this) return;
    source->mixer_ = nullptr;
    std::erase(voices_, source);
}

float AudioMixer::SoftClip(float x) {
    // A sum may overflow to infinity (or a source hold NaN): the device gets silence or full scale.
    if (std::isnan(x)) return 0.f;
    float a = std::fabs(x);
    if (a <= kSoftClipKnee) return x;
    if (std::isinf(a)) return std::copysign(1.f, x);
    // A rational curve: slope 1 at the knee like the straight part, and (unlike tanh in float)
    // it stays below 1 even for sums far above it.
    constexpr float room = 1.f - kSoftClipKnee;
    float u = (a - kSoftClipKnee) / room;
    float y = kSoftClipKnee + room * u / (1.f + u);
    return std::copysign(y, x);
}

AudioMixer::VoiceData AudioMixer::DataOf(const AudioSource& s) {
    const AudioClip* clip = s.clip_.get();
    if (!clip) return VoiceData::Gone;
    switch (clip->loadState()) {
        // A clip still decoding holds the source at its start, so nothing of the beginning is lost.
        case AudioDataLoadState::Loading: return VoiceData::Wait;
        case AudioDataLoadState::Failed: return VoiceData::Gone;
        case AudioDataLoadState::Loaded: break;
    }
    return clip->samples() == 0 ? VoiceData::Gone : VoiceData::Ready;
}

bool AudioMixer::MixVoice(AudioSource& s, float* out, int frames) {
    if (VoiceData v = DataOf(s); v != VoiceData::Ready) return v == VoiceData::Wait;
    const AudioClip* clip = s.clip_.get();
    const int n = clip->samples();
    // The position adds up a rate ratio that is rarely exact in binary (44100/48000); without the
    // tolerance a clip could run one output frame past its end.
    const double end = n - 1e-6;
    const int ch = clip->channels();
    const float* d = clip->data().data();
    // Fields set from data bypass the setters' clamping, so the mixer clamps again.
    const float volume = std::isfinite(s.volume_) ? std::clamp(s.volume_, 0.f, 1.f) : 0.f;
    const double step = StepOf(s);
    const bool loop = s.loop_;
    const float gain = s.mute_ ? 0.f : volume;
    double pos = s.position_;

    // Silent or frozen: only time moves.
    if (gain == 0.f || step == 0.0) return SkipVoice(s, step, n, frames);

    for (int i = 0; i < frames; ++i) {
        if (pos >= end) {
            if (!loop) return false;
            pos = std::fmod(pos, static_cast<double>(n));
        }
        const int i0 = static_cast<int>(pos);
        const float f = static_cast<float>(pos - i0);
        int i1 = i0 + 1;
        // Past the last sample a looping clip continues from its start, a one-shot fades to silence.
        const bool hasNext = i1 < n || loop;
        if (i1 >= n) i1 = 0;
        const float* a = d + static_cast<std::size_t>(i0) * ch;
        const float* b = d + static_cast<std::size_t>(i1) * ch;
        float l, r;
        if (ch == 1) {
            float next = hasNext ? b[0] : 0.f;
            l = r = a[0] + (next - a[0]) * f;
        } else {
            float nl = hasNext ? b[0] : 0.f, nr = hasNext ? b[1] : 0.f;
            l = a[0] + (nl - a[0]) * f;
            r = a[1] + (nr - a[1]) * f;
        }
        out[2 * i] += l * gain;
        out[2 * i + 1] += r * gain;
        pos += step;
    }
    if (pos >= end) {
        if (!loop) return false;
        pos = std::fmod(pos, static_cast<double>(n));
    }
    s.position_ = pos;
    return true;
}

double AudioMixer::StepOf(const AudioSource& s) {
    // Fields set from data bypass the setters' clamping, so the mixer clamps again.
    const float pitch = std::isfinite(s.pitch_) ? std::max(s.pitch_, 0.f) : 0.f;
    return static_cast<double>(pitch) * s.clip_->frequency() / kSampleRate;
}

bool AudioMixer::SkipVoice(AudioSource& s, double step, int n, int frames) {
    const double end = n - 1e-6;
    double pos = s.position_ + step * frames;
    if (pos >= end) {
        if (!s.loop_) return false;
        pos = std::fmod(pos, static_cast<double>(n));
    }
    s.position_ = pos;
    return true;
}

template <class F>
void AudioMixer::ForEachVoice(F&& advance) {
    for (std::size_t i = 0; i < voices_.size();) {
        AudioSource* s = voices_[i];
        if (advance(*s)) {
            ++i;
            continue;
        }
        s->playing_ = false;
        s->position_ = 0;
        s->mixer_ = nullptr;
        voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void AudioMixer::Render(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + static_cast<std::size_t>(frames) * kChannels, 0.f);
    ForEachVoice([&](AudioSource& s) { return MixVoice(s, out, frames); });
    for (int i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(SoftClip(out[i]), -1.f, 1.f);
}

void AudioMixer::Skip(int frames) {
    if (frames <= 0) return;
    ForEachVoice([&](AudioSource& s) {
        if (VoiceData v = DataOf(s); v != VoiceData::Ready) return v == VoiceData::Wait;
        return SkipVoice(s, StepOf(s), s.clip_->samples(), frames);
    });
}

std::vector<float> AudioMixer::Render(int frames) {
    std::vector<float> out(static_cast<std::size_t>(std::max(frames, 0)) * kChannels);
    Render(out.data(), frames);
    return out;
}

}  // namespace Engine
