/*
 * Plays sounds by name on a fixed set of audio sources made in Awake. A play call uses the cached
 * clip if there is one; otherwise it queues a Request under the clip's address, and OnLoaded later
 * caches the clip and starts the requests still waiting. Stopping a sound therefore concerns both
 * the sources and the waiting requests. Muting goes through ApplySettings and stops no playback,
 * while volume is worked out once, when a clip starts.
 */
#include "tarn/game/services/SoundManager.h"

#include "tarn/game/services/PlayerSettings.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/game/services/AddressableAssetManager.h"
#include "tarn/game/services/AssetPath.h"

namespace Tarn {

namespace {

// A test's loader ends with its runtime.
struct CustomLoader {
    SoundManager::ClipLoader loader;
};

Engine::Observable<std::shared_ptr<Engine::AudioClip>> LoadClip(const std::string& address) {
    auto* custom = Engine::FindCurrentService<CustomLoader>();
    // The entry can exist with an empty loader, once SetClipLoader has cleared it, so both are
    // tested.
    if (custom && custom->loader) return custom->loader(address);
    return AddressableAssetManager::LoadAsObservable<Engine::AudioClip>(address);
}

// The environment sound is an effect clip.
std::string AddressOf(SoundType type, const std::string& name) {
    return type == SoundType::BGM ? AssetPath::Sound::BGM(name) : AssetPath::Sound::SE(name);
}

}  // namespace

void SoundManager::SetClipLoader(ClipLoader loader) {
    // Clearing after the runtime ended has nothing left to clear.
    if (!loader && !Engine::FindCurrentService<CustomLoader>()) return;
    Engine::CurrentService<CustomLoader>().loader = std::move(loader);
}

void SoundManager::Awake() {
    SingletonComponent::Awake();
    Engine::GameObject* go = gameObject();
    seSourceList.reserve(maxSourceCount);
    for (int i = 0; i < maxSourceCount; ++i) seSourceList.emplace_back(go->AddComponent<Engine::AudioSource>());
    bgmSource = go->AddComponent<Engine::AudioSource>();
    bgmSource->SetLoop(true);
    environmentalSoundSource = go->AddComponent<Engine::AudioSource>();
    environmentalSoundSource->SetLoop(true);
    // The new sources take on the player's switches before listeners hear of the manager, and by
    // then all its sources exist.
    ApplySettings();
    if (IsRegisteredInstance() && instanceChanged) instanceChanged(this);
}

void SoundManager::OnDestroy() {
    loading.clear();
    // Listeners are told before the base class is torn down; a manager that is not the registered
    // instance tells nobody.
    if (IsRegisteredInstance() && instanceChanged) instanceChanged(nullptr);
    SingletonComponent::OnDestroy();
}

// ---- effects ----

void SoundManager::PlaySE(const std::string& seName, bool isLoop, float volume, float pitch, bool canDuplicated) {
    // Only the player's switch ends the call here. Under Mute or SetPaused the effect still
    // starts, on a muted source, so a looping one is heard once the mute is lifted.
    if (!PlayerSettings::IsOn(PlayerSettings::Switch::SoundEffects)) return;
    if (!canDuplicated) StopSE(seName);
    auto it = audioDictionary.find(seName);
    if (it != audioDictionary.end()) {
        Play(it->second, SoundType::SE, isLoop, volume, pitch);
        return;
    }
    Load(AddressOf(SoundType::SE, seName), Request{SoundType::SE, seName, isLoop, volume, pitch, canDuplicated});
}

void SoundManager::StopSE() {
    for (auto& ref : seSourceList) {
        if (Engine::AudioSource* s = ref.Get()) {
            s->Stop();
            s->SetClip(nullptr);
        }
    }
    // Without this, effects still loading would start after everything was stopped.
    DropWaiting(SoundType::SE);
}

// Stops one copy a call: with three copies playing, two go on. The match is on the clip's own
// name, so a clip has to carry the name it is asked for by.
void SoundManager::StopSE(const std::string& seName) {
    for (auto& ref : seSourceList) {
        Engine::AudioSource* s = ref.Get();
        if (s && s->isPlaying() && s->clip() && s->clip()->Name() == seName) {
            s->Stop();
            s->SetClip(nullptr);
            return;
        }
    }
    // Nothing of that name sounds yet: the copy still loading is the one to stop, or a looping
    // effect stopped before its clip arrived would start afterwards and never end.
    DropFirstWaitingSE(seName);
}

// ---- music and environment ----

void SoundManager::PlayBGM(const std::string& bgmName, float volume) { PlayLooped(SoundType::BGM, bgmName, volume); }

void SoundManager::StopBGM() { StopLooped(SoundType::BGM); }

void SoundManager::SetBGMPitch(float value) {
    if (bgmSource) bgmSource->SetPitch(value);
}

void SoundManager::PlayEnvironmentalSound(const std::string& soundName, float volume) {
    PlayLooped(SoundType::Environment, soundName, volume);
}

void SoundManager::StopEnvironmentalSound() { StopLooped(SoundType::Environment); }

void SoundManager::PlayLooped(SoundType type, const std::string& name, float volume) {
    // Only the latest request counts: music asked for earlier and still loading must not replace it.
    DropWaiting(type);
    Engine::AudioSource* source = GetAudioSource(type);
    if (source && source->clip() && source->clip()->Name() == name) return;
    auto it = audioDictionary.find(name);
    if (it != audioDictionary.end()) {
        Play(it->second, type, true, volume, 1.f);
        return;
    }
    Load(AddressOf(type, name), Request{type, name, true, volume, 1.f, false});
}

void SoundManager::StopLooped(SoundType type) {
    DropWaiting(type);
    if (Engine::AudioSource* source = GetAudioSource(type)) {
        source->Stop();
        // The clip must go too: PlayLooped returns early when the source's clip has the requested
        // name, without asking whether it is playing, so the same music could not be started again
        // after a stop.
        source->SetClip(nullptr);
    }
}

void SoundManager::Mute(bool isMute) {
    isMuted = isMute;
    ApplySettings();
}

void SoundManager::SetPaused(bool paused) {
    isPaused = paused;
    ApplySettings();
}

// Works each mute state out afresh from the flags and switches instead of toggling it, so their
// order does not matter: Mute(true), SetPaused(true), SetPaused(false) still ends silent.
void SoundManager::ApplySettings() {
    const bool silent = isMuted || isPaused;
    const bool effects = !silent && PlayerSettings::IsOn(PlayerSettings::Switch::SoundEffects);
    for (auto& ref : seSourceList)
        if (Engine::AudioSource* s = ref.Get()) s->SetMute(!effects);
    if (bgmSource) bgmSource->SetMute(silent || !PlayerSettings::IsOn(PlayerSettings::Switch::Music));
}

// ---- sources and volume ----

void SoundManager::Play(const std::shared_ptr<Engine::AudioClip>& clip, SoundType soundType, bool isLoop, float vol,
                        float pitch) {
    Engine::AudioSource* source = GetAudioSource(soundType);
    if (!source || !clip) return;  // every effect source busy: this one is not heard
    source->SetClip(clip);
    // A source keeps the settings of its previous sound, so all of them are set before each start.
    // For music this also ends a pitch given by SetBGMPitch.
    source->SetLoop(isLoop);
    source->SetVolume(GetVolume(soundType, vol));
    source->SetPitch(pitch);
    source->Play();
}

Engine::AudioSource* SoundManager::GetAudioSource(SoundType soundType) const {
    switch (soundType) {
        case SoundType::BGM: return bgmSource.Get();
        // Not a fixed source as for the other two types, but whichever pool source is idle at this
        // moment, or null.
        case SoundType::SE: return GetNotPlayingSESource();
        case SoundType::Environment: return environmentalSoundSource.Get();
    }
    return nullptr;
}

float SoundManager::GetVolume(SoundType soundType, float vol) const {
    if (soundVolume.IsMute()) return 0.f;
    // The default of -1 is matched exactly and leaves out the caller's factor. With master 0.8 and
    // music volume 0.5, a vol of 0.5 gives 0.2 and -1 gives 0.4.
    float base = vol == -1.f ? soundVolume.MasterVolume() : soundVolume.MasterVolume() * vol;
    switch (soundType) {
        case SoundType::BGM: return base * soundVolume.BGMVolume();
        case SoundType::SE: return base * soundVolume.SEVolume();
        case SoundType::Environment: return base * soundVolume.EnvironmentalSoundVolume();
    }
    return 0.f;
}

Engine::AudioSource* SoundManager::GetNotPlayingSESource() const {
    for (auto& ref : seSourceList) {
        Engine::AudioSource* s = ref.Get();
        if (s && !s->isPlaying()) return s;
    }
    return nullptr;
}

// ---- loading ----

void SoundManager::Load(const std::string& address, Request request) {
    if (failedAddresses.count(address)) return;  // reported once; a run does not heal a missing file
    auto& waiting = loading[address];
    waiting.push_back(std::move(request));
    if (waiting.size() > 1) return;  // that address is already on its way
    // Copied, because the list it comes from is erased before the clip is cached under this name.
    const std::string name = waiting.front().name;
    // Failures are logged by the loader; the sound is simply not heard, and not asked for again.
    LoadClip(address)
        .Subscribe([this, address, name](const std::shared_ptr<Engine::AudioClip>& clip) { OnLoaded(address, name, clip); },
                   [this, address](Engine::Error) {
                       loading.erase(address);
                       failedAddresses.insert(address);
                   },
                   [this, address] { loading.erase(address); })
        .AddTo(this);
}

void SoundManager::OnLoaded(const std::string& address, const std::string& name,
                            const std::shared_ptr<Engine::AudioClip>& clip) {
    auto it = loading.find(address);
    std::vector<Request> waiting;
    // The entry may be gone: if its requests were dropped, a new request starts a second load, and
    // the load that arrives first takes the list.
    if (it != loading.end()) {
        waiting = std::move(it->second);
        // Taken out of the map before the requests start, because Start can reach
        // DropFirstWaitingSE, which erases from these lists and would disturb the loop below.
        loading.erase(it);
    }
    if (!clip) {
        failedAddresses.insert(address);
        return;
    }
    // A name that got an entry in the meantime keeps its first clip.
    audioDictionary.try_emplace(name, clip);
    for (const Request& r : waiting) Start(r, clip);
}

// Checks again what may have changed during loading: a non-duplicable effect first stops a copy
// begun since, and a looped sound already on its source is left running.
void SoundManager::Start(const Request& r, const std::shared_ptr<Engine::AudioClip>& clip) {
    if (r.type == SoundType::SE) {
        if (!r.canDuplicated) StopSE(r.name);
        Play(clip, SoundType::SE, r.isLoop, r.volume, r.pitch);
        return;
    }
    Engine::AudioSource* source = GetAudioSource(r.type);
    if (source && source->clip() && source->clip()->Name() == r.name) return;
    Play(clip, r.type, true, r.volume, 1.f);
}

// Removes the requests but keeps the map entries, so the load goes on and its clip is still cached
// for later.
void SoundManager::DropWaiting(SoundType type) {
    for (auto& [address, waiting] : loading)
        std::erase_if(waiting, [type](const Request& r) { return r.type == type; });
}

// Removes the oldest waiting request of that name, one a call, just as StopSE stops one playing
// copy.
bool SoundManager::DropFirstWaitingSE(const std::string& name) {
    for (auto& [address, waiting] : loading) {
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            if (it->type == SoundType::SE && it->name == name) {
                waiting.erase(it);
                return true;
            }
        }
    }
    return false;
}

}  // namespace Tarn
