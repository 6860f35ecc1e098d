#pragma once
#include <memory>

#include "tarn/engine/audio/AudioClip.h"
#include "tarn/engine/core/Component.h"

namespace Engine {

class AudioMixer;

// Plays one clip at a time into the mixer of the current runtime. Playback advances with the
// frame loop's real time, so a source started in a frame is heard from that frame's mix on.
class AudioSource : public Component {
public:
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A different clip stops what is playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool loop() const { return loop_; }
    void SetLoop(bool value) { loop_ = value; }
    float volume() const { return volume_; }
    // Clamped to 0..1.
    void SetVolume(float value);
    // Playback speed and pitch together: 2 plays an octave higher in half the time. Negative and
    // non-finite values read as 0 (the source holds its place).
    float pitch() const { return pitch_; }
    void SetPitch(float value);
    // A muted source keeps playing silently, so it ends when it would have.
    bool mute() const { return mute_; }
    void SetMute(bool value) { mute_ = value; }

    // Starts the clip from its beginning (restarts when already playing). A clip still decoding
    // is heard from its beginning once its samples are there; isPlaying is true meanwhile.
    void Play();
    void Stop();
    // True from Play until Stop, or until a non-looping clip has played out at its pitch.
    bool isPlaying() const { return playing_; }
    // Position in the clip, in seconds of the clip.
    float time() const;

    template <class V>
    void VisitFields(V& v) {
        v("clip", clip_);
        v("loop", loop_);
        v("volume", volume_);
        v("pitch", pitch_);
        v("mute", mute_);
    }

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioMixer;

    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1.f;
    float pitch_ = 1.f;
    bool mute_ = false;

    // Playback state, owned by the mixer while playing.
    bool playing_ = false;
    double position_ = 0;  // in frames of the clip
    AudioMixer* mixer_ = nullptr;
};

}  // namespace Engine
