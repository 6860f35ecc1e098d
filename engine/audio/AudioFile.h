#pragma once
#include <cstddef>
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

// The most samples (all channels counted) one clip may decode to: 128 MiB of floats, a little
// over six minutes of 48 kHz stereo. A few kilobytes of compressed audio can claim hours, and
// clips also come from bundle servers, so a file past this is refused rather than decoded.
inline constexpr std::size_t MaxDecodedSamples = std::size_t{32} << 20;

// False with a reason in `error` for anything that is not a well-formed file of the format, or
// one that decodes to more than `maxSamples` samples.
bool DecodeWav(std::span<const std::uint8_t> bytes, DecodedAudio& out, std::string& error,
               std::size_t maxSamples = MaxDecodedSamples);
bool DecodeOgg(std::span<const std::uint8_t> bytes, DecodedAudio& out, std::string& error,
               std::size_t maxSamples = MaxDecodedSamples);
// Picks the decoder by the file's leading bytes.
bool Decode(std::span<const std::uint8_t> bytes, DecodedAudio& out, std::string& error,
            std::size_t maxSamples = MaxDecodedSamples);

// 16-bit PCM WAV; values outside -1..1 are clamped.
std::vector<std::uint8_t> EncodeWav16(std::span<const float> interleaved, int channels, int frequency);

}  // namespace AudioFile
}  // namespace Engine
