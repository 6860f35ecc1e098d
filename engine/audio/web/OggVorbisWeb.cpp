// Ogg Vorbis in the browser build, where libvorbis is not available: stb_vorbis (from Debian's
// libstb-dev, compiled here) with the same limits and errors as the desktop's decoder.
#include <cmath>
#include <memory>
#include <string>

#include "tarn/engine/audio/AudioFile.h"

#include <stb_vorbis.h>

namespace Engine::AudioFile {

// Owns the stb_vorbis handle, so resetting decoder_ also closes it. v is still null when opening
// failed.
struct OggVorbisStream::Decoder {
    stb_vorbis* v = nullptr;
    ~Decoder() {
        if (v) stb_vorbis_close(v);
    }
};

OggVorbisStream::OggVorbisStream() = default;
// Defined here because destroying decoder_ needs the complete Decoder type.
OggVorbisStream::~OggVorbisStream() = default;

// stb_vorbis decodes straight from this memory without copying it, so bytes must stay valid until
// the last call to Next.
bool OggVorbisStream::Open(std::span<const std::uint8_t> bytes, std::string& error) {
    decoder_ = std::make_unique<Decoder>();
    int rc = 0;
    decoder_->v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &rc, nullptr);
    if (!decoder_->v) {
        decoder_.reset();
        error = "not a readable Ogg Vorbis stream (decoder error " + std::to_string(rc) + ")";
        return false;
    }
    stb_vorbis_info info = stb_vorbis_get_info(decoder_->v);
    // Eight channels is also what the block in Next has room for; raising this limit means
    // enlarging that array.
    if (info.channels < 1 || info.channels > 8 || info.sample_rate < 1 || info.sample_rate > 384000) {
        decoder_.reset();
        error = "unsupported Ogg Vorbis stream shape";
        return false;
    }
    channels_ = info.channels;
    frequency_ = static_cast<int>(info.sample_rate);
    claimedFrames_ = stb_vorbis_stream_length_in_samples(decoder_->v);
    return true;
}

OggVorbisStream::Result OggVorbisStream::Next(std::vector<float>& out, std::string& error, std::size_t maxSamples) {
    if (!decoder_) {
        error = "the Ogg Vorbis stream is not open";
        return Result::Failed;
    }
    float block[4096 * 8];
    // The size is given in floats but the result counts frames: stereo asks for 8192 floats and
    // gets at most 4096 frames, so n is at most 8192.
    int frames = stb_vorbis_get_samples_float_interleaved(decoder_->v, channels_, block, 4096 * channels_);
    if (frames <= 0) {
        int e = stb_vorbis_get_error(decoder_->v);
        // A stream cut short counts as a normal end, so what was decoded before the cut is kept.
        if (e != VORBIS__no_error && e != VORBIS_unexpected_eof) {
            error = "damaged Ogg Vorbis stream (decoder error " + std::to_string(e) + ")";
            return Result::Failed;
        }
        return Result::End;
    }
    const std::size_t n = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels_);
    // Tested before anything is appended, and against all that out already holds, so out never
    // grows past maxSamples here.
    if (out.size() + n > maxSamples) {
        error = "the Ogg Vorbis stream decodes to more than " + std::to_string(maxSamples) + " samples";
        return Result::Failed;
    }
    for (std::size_t i = 0; i < n; ++i) out.push_back(std::isfinite(block[i]) ? block[i] : 0.f);
    return Result::More;
}

}  // namespace Engine::AudioFile
