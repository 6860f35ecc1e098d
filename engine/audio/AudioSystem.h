#pragma once
#include <memory>
#include <vector>

#include "tarn/engine/audio/AudioMixer.h"
#include "tarn/engine/audio/AudioOutput.h"

namespace Engine {

class Runtime;

// The audio of one runtime: its mixer, advanced at the end of every frame by that frame's real
// time, and the device the mix goes to. Without a device (headless, or no sound card) sources
// still move on and end on time, but nothing is mixed unless a capture is running.
class AudioSystem {
public:
    // Made through Runtime::Service; hooks itself into the frame loop of the current runtime.
    AudioSystem();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The current runtime's audio, made on first use.
    static AudioSystem& Get();
    // The current runtime's audio if it was made.
    static AudioSystem* Find();

    AudioMixer& mixer() { return mixer_; }

    // Opens the platform's sound device. When it cannot open, one warning is logged, later calls
    // return false at once and the game goes on silent.
    bool OpenDevice();
    // Sends the mix to `output` from now on (tests and other platforms).
    bool OpenOutput(std::unique_ptr<AudioOutput> output);
    void CloseOutput();
    bool hasOutput() const { return output_ != nullptr; }

    // Keeps every frame rendered from now on (interleaved stereo), until TakeCapture.
    void StartCapture();
    std::vector<float> TakeCapture();

    // Renders `seconds` of audio; the frame loop calls it with each frame's unscaled time.
    void Advance(double seconds);

    // Frames kept queued at the device: a little silence before the first mix absorbs frame
    // jitter; beyond the upper bound the game runs ahead of the device and a block is dropped
    // rather than letting latency grow.
    static constexpr int kLeadFrames = 2048;
    static constexpr int kMaxQueuedFrames = AudioMixer::kSampleRate / 5;

private:
    Runtime* runtime_ = nullptr;
    int systemId_ = -1;
    AudioMixer mixer_;
    std::unique_ptr<AudioOutput> output_;
    bool deviceFailed_ = false;
    double framesOwed_ = 0;
    std::vector<float> block_;
    bool capturing_ = false;
    std::vector<float> capture_;
    // Whether this system counts as an output that can be heard (see AudioClip::HearingStarted).
    void UpdateHearing();
    bool hearing_ = false;
};

}  // namespace Engine
