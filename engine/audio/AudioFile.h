#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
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
// An Ogg Vorbis stream decoded one block at a time, so that long music can decode beside the
// game: on a thread on the desktop, a slice each frame in the browser. DecodeOgg is this stream
// read to its end, so both give the same samples, limits and errors.
class OggVorbisStream {
public:
    enum class Result { More, End, Failed };

    OggVorbisStream();
    ~OggVorbisStream();
    OggVorbisStream(const OggVorbisStream&) = delete;
    OggVorbisStream& operator=(const OggVorbisStream&) = delete;

    // Reads the headers of `bytes`, which must stay alive and unchanged while the stream is open.
    bool Open(std::span<const std::uint8_t> bytes, std::string& error);
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // The sample frames the stream says it holds, 0 when it cannot tell: a hint, never a promise.
    std::size_t claimedFrames() const { return claimedFrames_; }
    // Appends the next block of interleaved samples to `out`. End once the stream is read through;
    // Failed (with the reason) for damage, or when `out` would grow past `maxSamples`.
    Result Next(std::vector<float>& out, std::string& error, std::size_t maxSamples = MaxDecodedSamples);

private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder_;
    int channels_ = 0;
    int frequency_ = 0;
    std::size_t claimedFrames_ = 0;
};

// Picks the decoder by the file's leading bytes.
bool Decode(std::span<const std::uint8_t> bytes, DecodedAudio& out, std::string& error,
            std::size_t maxSamples = MaxDecodedSamples);

// 16-bit PCM WAV; values outside -1..1 are clamped.
std::vector<std::uint8_t> EncodeWav16(std::span<const float> interleaved, int channels, int frequency);

}  // namespace AudioFile
}  // namespace Engine
