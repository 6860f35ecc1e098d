/*
 * Holds the factors SoundManager multiplies into a sound's volume: the master and the one for the
 * sound's type, with isMute forcing the result to 0. There are no single setters, so game code
 * changes a volume by passing a whole new object to SetSoundVolume.
 */
#pragma once

namespace Tarn {

// Volume settings of the sound manager, each 0..1.
class SoundVolume {
public:
    SoundVolume() = default;
    // Values are stored as given; keeping them within 0..1 is up to the caller.
    SoundVolume(float masterVolume, float bgmVolume, float seVolume, float environmentalSoundVolume, bool isMute)
        : masterVolume(masterVolume),
          bgmVolume(bgmVolume),
          seVolume(seVolume),
          environmentalSoundVolume(environmentalSoundVolume),
          isMute(isMute) {}

    float MasterVolume() const { return masterVolume; }
    float BGMVolume() const { return bgmVolume; }
    float SEVolume() const { return seVolume; }
    float EnvironmentalSoundVolume() const { return environmentalSoundVolume; }
    bool IsMute() const { return isMute; }

    template <class V>
    void VisitFields(V& v) {
        v("masterVolume", masterVolume);
        v("bgmVolume", bgmVolume);
        v("seVolume", seVolume);
        v("environmentalSoundVolume", environmentalSoundVolume);
        v("isMute", isMute);
    }

private:
    // Factors of 1 leave a sound at the volume asked for.
    float masterVolume = 1.f;
    float bgmVolume = 1.f;
    float seVolume = 1.f;
    float environmentalSoundVolume = 1.f;
    bool isMute = false;
};

}  // namespace Tarn
