// Ogg Vorbis in the browser build, where libvorbis is not available: stb_vorbis (from Debian's
// libstb-dev, compiled here) with the same limits and errors as the desktop's decoder.
#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/AudioFile.h"

#include <stb_vorbis.h>

namespace Engine::AudioFile {

bool DecodeOgg(std::span<const std::uint8_t> bytes, DecodedAudio& out, std::string& error, std::size_t maxSamples) {
    int rc = 0;
    std::unique_ptr<stb_vorbis, void (*)(stb_vorbis*)> v(
        stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &rc, nullptr), stb_vorbis_close);
    if (!v) {
        error = "not a readable Ogg Vorbis stream (decoder error " + std::to_string(rc) + ")";
        return false;
    }
    stb_vorbis_info info = stb_vorbis_get_info(v.get());
    if (info.channels < 1 || info.channels > 8 || info.sample_rate < 1 || info.sample_rate > 384000) {
        error = "unsupported Ogg Vorbis stream shape";
        return false;
    }
    out.channels = info.channels;
    out.frequency = static_cast<int>(info.sample_rate);
    out.samples.clear();
    float block[4096 * 8];
    for (;;) {
        int frames = stb_vorbis_get_samples_float_interleaved(v.get(), info.channels, block, 4096 * info.channels);
        if (frames <= 0) break;
        const std::size_t n = static_cast<std::size_t>(frames) * static_cast<std::size_t>(info.channels);
        if (out.samples.size() + n > maxSamples) {
            error = "the Ogg Vorbis stream decodes to more than " + std::to_string(maxSamples) + " samples";
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) out.samples.push_back(std::isfinite(block[i]) ? block[i] : 0.f);
    }
    if (stb_vorbis_get_error(v.get()) != VORBIS__no_error && stb_vorbis_get_error(v.get()) != VORBIS_unexpected_eof) {
        error = "damaged Ogg Vorbis stream (decoder error " + std::to_string(stb_vorbis_get_error(v.get())) + ")";
        return false;
    }
    if (out.samples.empty()) {
        error = "Ogg Vorbis stream holds no audio";
        return false;
    }
    return true;
}

}  // namespace Engine::AudioFile
