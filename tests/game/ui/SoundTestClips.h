#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/audio/AudioClip.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/game/services/SoundManager.h"

namespace SoundTest {

// Clips of constant level by address, handed to the sound manager a frame after they are asked
// for (as the content loader does), counting every load.
class ClipShelf {
public:
    ClipShelf() {
        Tarn::SoundManager::SetClipLoader([this](const std::string& address) { return Load(address); });
    }
    ~ClipShelf() { Tarn::SoundManager::SetClipLoader(nullptr); }

    // A clip named like the last part of the address, `seconds` long at a constant `level`.
    void Add(const std::string& address, float level, float seconds = 1.f) {
        std::string name = address.substr(address.rfind('/') + 1);
        int n = static_cast<int>(seconds * 48000);
        clips[address] = Engine::AudioClip::Create(name, n, 1, 48000, std::vector<float>(n, level));
    }

    int Loads(const std::string& address) const {
        auto it = loads.find(address);
        return it == loads.end() ? 0 : it->second;
    }

    std::map<std::string, std::shared_ptr<Engine::AudioClip>> clips;
    std::map<std::string, int> loads;

private:
    Engine::Observable<std::shared_ptr<Engine::AudioClip>> Load(const std::string& address) {
        ++loads[address];
        auto it = clips.find(address);
        if (it == clips.end())
            return Engine::Rx::Throw<std::shared_ptr<Engine::AudioClip>>(
                std::make_exception_ptr(std::runtime_error("no asset at " + address)));
        auto clip = it->second;
        return Engine::Rx::TimerFrame(1).Select([clip](const Engine::Unit&) { return clip; });
    }
};

}  // namespace SoundTest
