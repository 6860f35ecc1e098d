#pragma once
#include <memory>
#include <string>

namespace Engine {

// Where the mix goes: a sound device that takes interleaved float frames in order. Desktop builds
// use SDL; another platform supplies its own (CreatePlatformAudioOutput is defined per platform).
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // False with a reason when there is no usable device.
    virtual bool Open(int sampleRate, int channels, std::string& error) = 0;
    virtual void Write(const float* interleaved, int frames) = 0;
    // Frames written but not yet played.
    virtual int QueuedFrames() const = 0;
    virtual void Close() = 0;
};

std::unique_ptr<AudioOutput> CreatePlatformAudioOutput();

}  // namespace Engine
