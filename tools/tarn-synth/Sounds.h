#pragma once
#include <string>
#include <vector>

namespace TarnSynth {

struct Sound {
    std::string name;     // the clip's name, also the file's stem
    std::string folder;   // "SE" or "BGM"
    int channels = 1;
    bool loop = false;    // made to repeat without a seam
    std::vector<float> samples;  // interleaved, 48 kHz
};

// The game's sounds: the effects "bill", "gold", "build", "pay", "click", "Lvup", "StartEngine", "heri" and
// the music "BGM".
std::vector<std::string> SoundNames();
// Empty samples for an unknown name.
Sound Synthesize(const std::string& name);

}  // namespace TarnSynth
