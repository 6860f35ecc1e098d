#include "engine/audio/AudioClip.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioFile.h"

namespace Engine {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int samples, int channels, int frequency,
                                             std::vector<float> data, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::shared_ptr<AudioClip>();
    };
    if (samples < 0) return fail("negative sample count");
    if (channels < 1 || channels > 8) return fail("channel count must be 1 to 8");
    if (frequency < 1) return fail("frequency must be positive");
    if (data.size() != static_cast<std::size_t>(samples) * channels) return fail("data size is not samples x channels");
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->SetName(std::move(name));
    clip->samples_ = samples;
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->data_ = std::move(data);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadFromMemory(std::span<const std::uint8_t> bytes, std::string name,
                                                     std::string* error) {
    DecodedAudio decoded;
    std::string why;
    if (!AudioFile::Decode(bytes, decoded, why)) {
        if (error) *error = why;
        return nullptr;
    }
    int frames = decoded.frames();
    return Create(std::move(name), frames, decoded.channels, decoded.frequency, std::move(decoded.samples), error);
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadFromMemory(bytes, std::filesystem::path(path).stem().string(), error);
}

}  // namespace Engine
