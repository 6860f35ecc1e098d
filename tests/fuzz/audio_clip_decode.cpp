// The WAV and Ogg Vorbis decoders on any bytes: a clip or a reason, never a crash, a read out of
// bounds or an allocation beyond the decoded-size cap. The cap is smaller here than in the game
// so that a long but valid stream ends quickly.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kCap = std::size_t{1} << 20;
    std::span<const std::uint8_t> bytes(data, size);
    Engine::DecodedAudio decoded;
    std::string error;
    if (!Engine::AudioFile::Decode(bytes, decoded, error, kCap)) {
        if (error.empty()) std::abort();  // a failure always says why
        return 0;
    }
    if (decoded.channels < 1 || decoded.channels > 8 || decoded.frequency < 1) std::abort();
    if (decoded.samples.size() > kCap || decoded.samples.size() % decoded.channels != 0) std::abort();
    for (float s : decoded.samples)
        if (!std::isfinite(s)) std::abort();
    auto clip = Engine::AudioClip::Create("fuzz", decoded.frames(), decoded.channels, decoded.frequency,
                                          std::move(decoded.samples), &error);
    if (!clip) std::abort();
    return 0;
}
