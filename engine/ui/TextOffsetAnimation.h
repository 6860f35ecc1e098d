#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/ui/Text.h"

namespace Engine::UI {

// Moves, scales or fades the characters of the Text on its object one after another: a wave that
// runs through them, or a pop-in where each grows from nothing, overshoots and settles. Used for
// counters ("+12") and banners. Plays when enabled if playOnEnable is set; runs on frame time.
class TextOffsetAnimation final : public Component {
public:
    enum class Mode { Wave = 0, PopIn = 1, FadeIn = 2 };

    Mode mode = Mode::PopIn;
    float characterDelay = 0.05f;  // seconds between one character's start and the next's
    float duration = 0.35f;        // seconds one character's own animation lasts
    float amplitude = 18.f;        // canvas units of the wave's rise or the pop's drop
    bool loop = false;             // wave: start again after the last character
    bool playOnEnable = true;

    template <class V>
    void VisitFields(V& v) {
        v("mode", mode);
        v("characterDelay", characterDelay);
        v("duration", duration);
        v("amplitude", amplitude);
        v("loop", loop);
        v("playOnEnable", playOnEnable);
    }

    void Play();
    // Leaves every character as laid out.
    void Stop();
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }
    // Seconds until the last of `count` characters has finished.
    float TotalDuration(int count) const;

    // The pose of character `index` `time` seconds after the start (pure: tests and other
    // animations use it too).
    CharacterPose PoseAt(float time, int index, int count) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Attach();
    float time_ = 0;
    bool playing_ = false;
    int lastCount_ = 1;
};

}  // namespace Engine::UI
