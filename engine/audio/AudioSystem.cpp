#include "tarn/engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "tarn/engine/audio/AudioClip.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine {

namespace {
constexpr int kBlockFrames = 1024;
// After the game's own end-of-frame work, so sounds started anywhere in the frame are heard in it.
constexpr int kSystemOrder = 1000;
// Where clips cannot decode on a thread of their own: a slice of each frame that leaves a 60 Hz
// frame its time and still decodes a minute of music within a second or two.
constexpr double kDecodeBudgetSeconds = 0.003;
}  // namespace

AudioSystem::AudioSystem() : runtime_(Runtime::TryCurrent()) {
    block_.resize(kBlockFrames * AudioMixer::kChannels);
    if (runtime_) {
        Runtime* rt = runtime_;
        systemId_ = rt->AddSystem(FramePhase::EndOfFrame, kSystemOrder,
                                  [this, rt] { Advance(rt->time.unscaledDeltaTime); });
    }
}

AudioSystem::~AudioSystem() {
    if (runtime_ && systemId_ >= 0) runtime_->RemoveSystem(systemId_);
    CloseOutput();
    capturing_ = false;
    UpdateHearing();
}

void AudioSystem::UpdateHearing() {
    const bool hearing = output_ || capturing_;
    if (hearing == hearing_) return;
    hearing_ = hearing;
    if (hearing) AudioClip::HearingStarted();
    else AudioClip::HearingEnded();
}

AudioSystem& AudioSystem::Get() { return Runtime::Current().Service<AudioSystem>(); }

AudioSystem* AudioSystem::Find() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->FindService<AudioSystem>() : nullptr;
}

bool AudioSystem::OpenDevice() {
    if (output_) return true;
    if (deviceFailed_) return false;
    auto out = CreatePlatformAudioOutput();
    std::string error;
    if (!out || !out->Open(AudioMixer::kSampleRate, AudioMixer::kChannels, error)) {
        deviceFailed_ = true;
        Log::WarningF("Audio: no sound device ({}); the game goes on silent", error.empty() ? "none" : error);
        return false;
    }
    output_ = std::move(out);
    Log::Info("Audio: sound device open at 48000 Hz stereo");
    UpdateHearing();
    return true;
}

bool AudioSystem::OpenOutput(std::unique_ptr<AudioOutput> output) {
    CloseOutput();
    if (!output) return false;
    std::string error;
    if (!output->Open(AudioMixer::kSampleRate, AudioMixer::kChannels, error)) {
        Log::WarningF("Audio: output did not open ({})", error);
        return false;
    }
    output_ = std::move(output);
    UpdateHearing();
    return true;
}

void AudioSystem::CloseOutput() {
    if (!output_) return;
    output_->Close();
    output_.reset();
    UpdateHearing();
}

void AudioSystem::StartCapture() {
    capturing_ = true;
    capture_.clear();
    UpdateHearing();
}

std::vector<float> AudioSystem::TakeCapture() {
    capturing_ = false;
    UpdateHearing();
    return std::move(capture_);
}

void AudioSystem::Advance(double seconds) {
    AudioClip::ContinueBackgroundLoads(kDecodeBudgetSeconds);
    if (!(seconds > 0)) return;
    framesOwed_ += seconds * AudioMixer::kSampleRate;
    auto frames = static_cast<long long>(std::floor(framesOwed_));
    framesOwed_ -= static_cast<double>(frames);

    int queued = output_ ? output_->QueuedFrames() : 0;
    if (output_ && queued == 0 && frames > 0) {
        std::vector<float> silence(static_cast<std::size_t>(kLeadFrames) * AudioMixer::kChannels, 0.f);
        output_->Write(silence.data(), kLeadFrames);
        queued = kLeadFrames;
    }
    // Nobody hears the mix without a device or a capture: sources only move on, block by block
    // as when mixed, so they end at the same time.
    const bool heard = output_ || capturing_;
    while (frames > 0) {
        int n = static_cast<int>(std::min<long long>(frames, kBlockFrames));
        if (!heard) {
            mixer_.Skip(n);
            frames -= n;
            continue;
        }
        mixer_.Render(block_.data(), n);
        if (capturing_) capture_.insert(capture_.end(), block_.begin(), block_.begin() + n * AudioMixer::kChannels);
        if (output_ && queued + n <= kMaxQueuedFrames) {
            output_->Write(block_.data(), n);
            queued += n;
        }
        frames -= n;
    }
}

}  // namespace Engine
