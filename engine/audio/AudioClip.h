#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

// Decoded sound: interleaved float samples in -1..1 at the clip's own rate. Clips are shared
// (std::shared_ptr) by every source that plays them and never change after they are made.
class AudioClip final : public Object {
public:
    // `data` holds samples × channels values. Null (with `error` set) when the shape is wrong.
    static std::shared_ptr<AudioClip> Create(std::string name, int samples, int channels, int frequency,
                                             std::vector<float> data, std::string* error = nullptr);
    // WAV (PCM 8/16/24/32-bit, float 32/64-bit) or OGG Vorbis, told apart by their content. The
    // clip is named after the file without folder and extension ("Sound/SE/bill.wav" -> "bill").
    // A file that cannot be read names its path in `error`; a bad one only says what is wrong.
    static std::shared_ptr<AudioClip> LoadFromFile(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<AudioClip> LoadFromMemory(std::span<const std::uint8_t> bytes, std::string name,
                                                     std::string* error = nullptr);

    // Seconds at the clip's own rate.
    float length() const { return frequency_ > 0 ? static_cast<float>(samples_) / frequency_ : 0.f; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames per channel.
    int samples() const { return samples_; }
    const std::vector<float>& data() const { return data_; }

private:
    AudioClip() = default;
    int samples_ = 0;
    int channels_ = 0;
    int frequency_ = 0;
    std::vector<float> data_;
};

}  // namespace Engine
