#include "tarn/engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "tarn/engine/audio/AudioFile.h"
#include "tarn/engine/core/Log.h"

namespace Engine {

namespace {
bool IsOgg(std::span<const std::uint8_t> bytes) { return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0; }
}  // namespace

// One background decode. The clip owns it; the decoding side only ever touches what is in here,
// and the clip reads the samples only after `outcome` says the decode has ended.
struct AudioClip::Decoding {
    enum Outcome { kRunning, kDone, kFailed };

    std::vector<std::uint8_t> bytes;  // the stream reads from these in place
    AudioFile::OggVorbisStream stream;
    std::vector<float> samples;
    std::size_t expectedValues = 0;  // reserved when the decode starts
    std::string error;
    std::atomic<bool> cancel{false};
    std::atomic<int> outcome{kRunning};
#ifndef __EMSCRIPTEN__
    std::thread thread;
#endif

    // Decodes one block; false once the decode has ended.
    bool Step() {
        if (outcome.load(std::memory_order_acquire) != kRunning) return false;
        AudioFile::OggVorbisStream::Result r = AudioFile::OggVorbisStream::Result::Failed;
        if (cancel.load(std::memory_order_relaxed)) {
            error = "the clip was destroyed while decoding";
        } else {
            r = stream.Next(samples, error);
            if (r == AudioFile::OggVorbisStream::Result::More) return true;
            if (r == AudioFile::OggVorbisStream::Result::End && samples.empty()) {
                error = "Ogg Vorbis stream holds no audio";
                r = AudioFile::OggVorbisStream::Result::Failed;
            }
        }
        outcome.store(r == AudioFile::OggVorbisStream::Result::End ? kDone : kFailed, std::memory_order_release);
        return false;
    }

    void RunToEnd() {
        while (Step()) {
        }
    }
};

namespace {
// Outputs that can be heard, in every runtime of the process, and the decodes that wait for one.
std::mutex g_hearingMutex;
int g_hearing = 0;
std::vector<AudioClip::Decoding*>& Waiting() {
    static std::vector<AudioClip::Decoding*> waiting;
    return waiting;
}
}  // namespace

#ifdef __EMSCRIPTEN__
namespace {
// Decodes waiting for their slice of a frame, oldest first (main thread only: no threads here).
std::vector<AudioClip::Decoding*>& Pending() {
    static std::vector<AudioClip::Decoding*> pending;
    return pending;
}
}  // namespace
#endif

namespace {
void StartDecode(AudioClip::Decoding* run);
// True when `run` was still waiting for an output (it is not waiting any more).
bool TakeWaiting(AudioClip::Decoding* run) {
    std::lock_guard lock(g_hearingMutex);
    auto& waiting = Waiting();
    auto it = std::find(waiting.begin(), waiting.end(), run);
    if (it == waiting.end()) return false;
    waiting.erase(it);
    return true;
}
}  // namespace

void AudioClip::HearingStarted() {
    std::vector<Decoding*> start;
    {
        std::lock_guard lock(g_hearingMutex);
        if (g_hearing++ == 0) start.swap(Waiting());
    }
    for (Decoding* run : start) StartDecode(run);
}

void AudioClip::HearingEnded() {
    std::lock_guard lock(g_hearingMutex);
    if (g_hearing > 0) --g_hearing;
}

AudioClip::~AudioClip() {
    if (!decoding_) return;
    TakeWaiting(decoding_.get());
    decoding_->cancel.store(true, std::memory_order_relaxed);
#ifndef __EMSCRIPTEN__
    // The decoder looks at `cancel` between blocks, so this waits for one block at most.
    if (decoding_->thread.joinable()) decoding_->thread.join();
#else
    std::erase(Pending(), decoding_.get());
#endif
}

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

std::shared_ptr<AudioClip> AudioClip::LoadInBackground(std::vector<std::uint8_t> bytes, std::string name,
                                                       std::string* error) {
    if (!IsOgg(bytes)) return LoadFromMemory(bytes, std::move(name), error);
    auto job = std::make_unique<Decoding>();
    job->bytes = std::move(bytes);
    std::string why;
    if (!job->stream.Open(job->bytes, why)) {
        if (error) *error = why;
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->SetName(std::move(name));
    clip->channels_ = job->stream.channels();
    clip->frequency_ = job->stream.frequency();
    // The claimed length is what the clip reports until the samples are there (a file can lie
    // about it; the decoded count replaces it), and a first allocation within the cap.
    const std::size_t claimed = job->stream.claimedFrames();
    const std::size_t perChannel = AudioFile::MaxDecodedSamples / static_cast<std::size_t>(clip->channels_);
    if (claimed > 0 && claimed <= perChannel && claimed <= static_cast<std::size_t>(INT_MAX)) {
        clip->samples_ = static_cast<int>(claimed);
        job->expectedValues = claimed * static_cast<std::size_t>(clip->channels_);
    }
    clip->state_ = AudioDataLoadState::Loading;
    Decoding* run = job.get();
    clip->decoding_ = std::move(job);
    {
        // Music nobody can hear is not decoded until an output opens (headless runs never).
        std::lock_guard lock(g_hearingMutex);
        if (g_hearing == 0) {
            Waiting().push_back(run);
            return clip;
        }
    }
    StartDecode(run);
    return clip;
}

namespace {
void StartDecode(AudioClip::Decoding* run) {
    run->samples.reserve(run->expectedValues);
#ifndef __EMSCRIPTEN__
    try {
        run->thread = std::thread([run] { run->RunToEnd(); });
    } catch (const std::system_error&) {
        run->RunToEnd();  // no thread to be had: decode now rather than not at all
    }
#else
    Pending().push_back(run);
#endif
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Load(std::move(bytes), std::filesystem::path(path).stem().string(), error);
}

std::shared_ptr<AudioClip> AudioClip::Load(std::vector<std::uint8_t> bytes, std::string name, std::string* error) {
    if (IsOgg(bytes) && bytes.size() > kBackgroundBytes) return LoadInBackground(std::move(bytes), std::move(name), error);
    return LoadFromMemory(bytes, std::move(name), error);
}

void AudioClip::Settle() const {
    if (!decoding_ || decoding_->outcome.load(std::memory_order_acquire) == Decoding::kRunning) return;
    Decoding& job = *decoding_;
#ifndef __EMSCRIPTEN__
    if (job.thread.joinable()) job.thread.join();
#else
    std::erase(Pending(), &job);
#endif
    if (job.outcome.load(std::memory_order_acquire) == Decoding::kDone) {
        data_ = std::move(job.samples);
        samples_ = static_cast<int>(data_.size() / static_cast<std::size_t>(channels_));
        state_ = AudioDataLoadState::Loaded;
    } else {
        samples_ = 0;
        loadError_ = job.error;
        state_ = AudioDataLoadState::Failed;
        Log::ErrorF("Audio: cannot decode \"{}\": {}", Name(), loadError_);
    }
    decoding_.reset();
}

float AudioClip::length() const {
    const int n = samples();
    return frequency_ > 0 ? static_cast<float>(n) / frequency_ : 0.f;
}

int AudioClip::samples() const {
    Settle();
    return samples_;
}

const std::vector<float>& AudioClip::data() const {
    Settle();
    return data_;
}

AudioDataLoadState AudioClip::loadState() const {
    Settle();
    return state_;
}

const std::string& AudioClip::loadError() const {
    Settle();
    return loadError_;
}

AudioDataLoadState AudioClip::WaitForLoad() {
    if (decoding_) {
        TakeWaiting(decoding_.get());
#ifndef __EMSCRIPTEN__
        if (decoding_->thread.joinable()) decoding_->thread.join();
#endif
        if (decoding_->outcome.load(std::memory_order_acquire) == Decoding::kRunning) decoding_->RunToEnd();
    }
    return loadState();
}

void AudioClip::ContinueBackgroundLoads(double budgetSeconds) {
#ifdef __EMSCRIPTEN__
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budgetSeconds));
    auto& pending = Pending();
    // Oldest first, so the music asked for first starts first; the clip takes the samples over
    // when it is next looked at, and takes the decode off this list then.
    std::size_t i = 0;
    while (i < pending.size() && Clock::now() < until) {
        if (!pending[i]->Step()) ++i;
    }
#else
    (void)budgetSeconds;
#endif
}

}  // namespace Engine
