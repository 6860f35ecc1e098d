#include <SDL.h>

#include "tarn/engine/audio/AudioOutput.h"

namespace Engine {

namespace {

// Pushes the mix with SDL's queue, so the frame loop (not SDL's audio thread) decides what is
// rendered and the sources are only ever touched on the main thread.
class SdlAudioOutput final : public AudioOutput {
public:
    ~SdlAudioOutput() override { Close(); }

    bool Open(int sampleRate, int channels, std::string& error) override {
        Close();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = sampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(channels);
        want.samples = 1024;
        want.callback = nullptr;
        SDL_AudioSpec have{};
        // No allowed changes: SDL converts to whatever the hardware wants.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        channels_ = channels;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Write(const float* interleaved, int frames) override {
        if (device_ == 0 || frames <= 0) return;
        SDL_QueueAudio(device_, interleaved, static_cast<Uint32>(frames * channels_ * sizeof(float)));
    }

    int QueuedFrames() const override {
        if (device_ == 0) return 0;
        return static_cast<int>(SDL_GetQueuedAudioSize(device_) / (channels_ * sizeof(float)));
    }

    void Close() override {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    SDL_AudioDeviceID device_ = 0;
    int channels_ = 2;
};

}  // namespace

std::unique_ptr<AudioOutput> CreatePlatformAudioOutput() { return std::make_unique<SdlAudioOutput>(); }

}  // namespace Engine
