#pragma once
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/audio/AudioClip.h"
#include "tarn/engine/audio/AudioSource.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/framework/core/SingletonComponent.h"
#include "tarn/game/services/SoundType.h"
#include "tarn/game/services/SoundVolume.h"

namespace Tarn {

// Music, environment sound and a fixed pool of effect sources. Sounds are asked for by name; a
// name is loaded by address on first use ("Sound/SE/<name>", "Sound/BGM/<name>") and kept for the
// rest of the run.
class SoundManager : public QV::SingletonComponent<SoundManager> {
public:
    static constexpr int maxSourceCount = 32;

    // Told when a manager becomes the registered one (with it) and when it goes (with null), so
    // that floors above can hook their own events to it (the scene loader stops sound on a change).
    inline static std::function<void(SoundManager*)> instanceChanged;

    // Music loops at pitch 1; the name already playing keeps playing without a restart.
    // A volume of -1 means the default (the master volume alone).
    void PlayBGM(const std::string& bgmName, float volume = -1.f);
    void StopBGM();
    void SetBGMPitch(float value);

    // A non-duplicable effect stops its playing copy first. When every pool source is busy the
    // effect is dropped.
    void PlaySE(const std::string& seName, bool isLoop = false, float volume = -1.f, float pitch = 1.f,
                bool canDuplicated = false);
    void StopSE();
    void StopSE(const std::string& seName);

    void PlayEnvironmentalSound(const std::string& soundName, float volume = -1.f);
    void StopEnvironmentalSound();

    // Mutes or unmutes music and effects; the environment sound is left as it is.
    void Mute(bool isMute);
    // Silences music and effects while the application is paused, apart from Mute so that
    // resuming never unmutes an advert.
    void SetPaused(bool paused);
    // Applies the player's music and sound-effect switches (PlayerSettings) on top of Mute.
    void ApplySettings();

    const SoundVolume& GetSoundVolume() const { return soundVolume; }
    void SetSoundVolume(const SoundVolume& value) { soundVolume = value; }
    Engine::AudioSource* BgmSource() const { return bgmSource.Get(); }
    Engine::AudioSource* EnvironmentalSoundSource() const { return environmentalSoundSource.Get(); }
    const std::vector<Engine::Ref<Engine::AudioSource>>& SeSourceList() const { return seSourceList; }
    const std::map<std::string, std::shared_ptr<Engine::AudioClip>>& AudioDictionary() const { return audioDictionary; }

    template <class V>
    void VisitFields(V& v) {
        v("soundVolume", soundVolume);
    }

    // Where clips come from: by default the addressable asset loader. Tests and tools may put
    // another source in; an empty function restores the default. Reset when the runtime ends.
    using ClipLoader = std::function<Engine::Observable<std::shared_ptr<Engine::AudioClip>>(const std::string& address)>;
    static void SetClipLoader(ClipLoader loader);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // A sound asked for while its clip is still loading.
    struct Request {
        SoundType type;
        std::string name;
        bool isLoop;
        float volume;
        float pitch;
        bool canDuplicated;
    };

    void Play(const std::shared_ptr<Engine::AudioClip>& clip, SoundType soundType, bool isLoop, float vol, float pitch);
    Engine::AudioSource* GetAudioSource(SoundType soundType) const;
    float GetVolume(SoundType soundType, float vol) const;
    Engine::AudioSource* GetNotPlayingSESource() const;

    void PlayLooped(SoundType type, const std::string& name, float volume);
    void StopLooped(SoundType type);
    void Load(const std::string& address, Request request);
    void OnLoaded(const std::string& address, const std::string& name, const std::shared_ptr<Engine::AudioClip>& clip);
    void Start(const Request& request, const std::shared_ptr<Engine::AudioClip>& clip);
    void DropWaiting(SoundType type);
    bool DropFirstWaitingSE(const std::string& name);

    SoundVolume soundVolume;
    Engine::Ref<Engine::AudioSource> bgmSource;
    Engine::Ref<Engine::AudioSource> environmentalSoundSource;
    std::vector<Engine::Ref<Engine::AudioSource>> seSourceList;
    std::map<std::string, std::shared_ptr<Engine::AudioClip>> audioDictionary;
    // Loads in flight by address; requests for the same address wait for the one load.
    std::map<std::string, std::vector<Request>> loading;
    // Addresses whose clip could not be loaded in this run.
    std::set<std::string> failedAddresses;
    bool isMuted = false;
    bool isPaused = false;
};

}  // namespace Tarn
