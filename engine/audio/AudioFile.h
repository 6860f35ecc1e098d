#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Engine {

// Decoded PCM before it becomes a clip.
struct DecodedAudio {
    int channels = 0;
    int frequency = 0;
    std::vector<float> samples;  // interleaved
    int frames() const { return channels > 0 ? static_cast<int>(samples.size() / channels) : 0; }
};

namespace AudioFile {

// False with a reason in `error` for anything that is not a well-formed file of the format.
bool DecodeWav(std::span<const std::uint8_t> bytes, DecodedAudio& out, std::string& error);
bool DecodeOgg(std::span<const std::uint8_t> bytes, DecodedAudio& out, std::string& error);
// Picks the decoder by the file's leading bytes.
bool Decode(std::span<const std::uint8_t> bytes, DecodedAudio& out, std::string& error);

// 16-bit PCM WAV; values outside -1..1 are clamped.
std::vector<std::uint8_t> EncodeWav16(std::span<const float> interleaved, int channels, int frequency);

}  // namespace AudioFile
}  // namespace Engine
