#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace TarnSynth {

// Ogg Vorbis at the given VBR quality (-0.1..1). Empty on failure.
std::vector<std::uint8_t> EncodeOggVorbis(std::span<const float> interleaved, int channels, int rate,
                                          float quality = 0.4f);

}  // namespace TarnSynth
