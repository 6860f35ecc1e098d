#pragma once
#include <span>
#include <vector>

namespace Engine {

class AudioSource;

// Sums every playing source into float stereo at 48 kHz. Sources of other rates and pitches are
// resampled by linear interpolation; the sum goes through a soft clipper so that many loud
// sounds at once bend instead of wrapping or cracking. A source whose clip is still decoding
// waits at its start, silent. Everything runs on the main thread.
class AudioMixer {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    AudioMixer() = default;
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Renders `frames` stereo frames (2 × frames floats) and advances every playing source by them.
    void Render(float* out, int frames);
    std::vector<float> Render(int frames);
    // Advances every playing source by `frames` as Render would for a silent source, without
    // mixing (nobody hears the result: no device and no capture).
    void Skip(int frames);

    int PlayingCount() const { return static_cast<int>(voices_.size()); }

    // Below the knee the signal passes unchanged; above it the curve bends towards ±1 and stays inside.
    static constexpr float kSoftClipKnee = 0.8f;
    static float SoftClip(float x);

private:
    friend class AudioSource;
    void Add(AudioSource* source);
    void Remove(AudioSource* source);
    enum class VoiceData { Ready, Wait, Gone };
    // Whether a source's clip has samples to play, is still decoding, or has none.
    static VoiceData DataOf(const AudioSource& s);
    // Mixes one source into `out`; false when its clip has played out.
    static bool MixVoice(AudioSource& s, float* out, int frames);
    // Only time moves: false when the clip has played out.
    static bool SkipVoice(AudioSource& s, double step, int n, int frames);
    static double StepOf(const AudioSource& s);
    // Takes the voices that played out off the list.
    template <class F>
    void ForEachVoice(F&& advance);

    std::vector<AudioSource*> voices_;
};

}  // namespace Engine
