#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Samples {

// One sample: what `tarn --demo NAME` and `?demo=NAME` open.
struct SampleInfo {
    std::string name;   // "cipher"
    std::string scene;  // content scene, "Samples/Cipher"; empty: a demo with a runtime of its own
    std::string shows;  // one line for the menu and `tarn --demo list`
    bool desktopOnly = false;  // needs a local server or a tool the browser cannot start
};

// Every sample, in the menu's order (the menu itself first).
const std::vector<SampleInfo>& Catalog();
const SampleInfo* FindSample(std::string_view name);

// The components of the sample scenes; the game's (Tarn::RegisterGameComponents), which the
// samples use, are registered first.
void RegisterSampleComponents();

}  // namespace Samples
