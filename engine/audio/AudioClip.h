#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tarn/engine/core/Object.h"

namespace Engine {

// Where a clip's samples are: a clip decoding in the background is Loading until they are all there.
enum class AudioDataLoadState { Loading, Loaded, Failed };

// Decoded sound: interleaved float samples in -1..1 at the clip's own rate. Clips are shared
// (std::shared_ptr) by every source that plays them. A clip decoding in the background has its
// shape (channels, frequency, the length its file claims) at once and its samples when Loaded;
// after that it never changes. Everything but the decoding itself runs on the main thread.
class AudioClip final : public Object {
public:
    ~AudioClip() override;

    // `data` holds samples × channels values. Null (with `error` set) when the shape is wrong.
    static std::shared_ptr<AudioClip> Create(std::string name, int samples, int channels, int frequency,
                                             std::vector<float> data, std::string* error = nullptr);
    // WAV (PCM 8/16/24/32-bit, float 32/64-bit) or OGG Vorbis, told apart by their content. The
    // clip is named after the file without folder and extension ("Sound/SE/bill.wav" -> "bill").
    // A file that cannot be read names its path in `error`; a bad one only says what is wrong.
    // Decodes as Load does.
    static std::shared_ptr<AudioClip> LoadFromFile(const std::string& path, std::string* error = nullptr);
    // Ogg Vorbis above kBackgroundBytes (music) decodes in the background (LoadInBackground),
    // anything else at once (LoadFromMemory).
    static std::shared_ptr<AudioClip> Load(std::vector<std::uint8_t> bytes, std::string name,
                                           std::string* error = nullptr);
    // Decodes at once.
    static std::shared_ptr<AudioClip> LoadFromMemory(std::span<const std::uint8_t> bytes, std::string name,
                                                     std::string* error = nullptr);
    // Ogg Vorbis: checks the headers now (a file that is no stream fails here), then decodes beside
    // the game and returns at once. While nothing can be heard (no device, no capture open) the
    // decode waits: it starts when an output opens, or at once on WaitForLoad. Damage found later makes the clip Failed with loadError(),
    // logged once. Other formats decode at once as with LoadFromMemory.
    static std::shared_ptr<AudioClip> LoadInBackground(std::vector<std::uint8_t> bytes, std::string name,
                                                       std::string* error = nullptr);
    // About five seconds of music: smaller files decode faster than a hand-over to the background.
    static constexpr std::size_t kBackgroundBytes = 64 * 1024;

    // Seconds at the clip's own rate.
    float length() const;
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames per channel; while Loading, the length the file claims.
    int samples() const;
    // Empty until Loaded.
    const std::vector<float>& data() const;

    AudioDataLoadState loadState() const;
    // Why the background decode failed; empty otherwise.
    const std::string& loadError() const;
    // Blocks until the background decode has ended (at once when there is none).
    AudioDataLoadState WaitForLoad();
    // Where there are no threads (the browser), background decodes advance only here: for about
    // `budgetSeconds` of the calling frame. Elsewhere they run on their own threads and this does nothing.
    static void ContinueBackgroundLoads(double budgetSeconds);

    // An output that can be heard opened or closed (the audio system tells): decodes waiting
    // for one start when the first opens.
    static void HearingStarted();
    static void HearingEnded();

    // A decode under way (an implementation detail of the clip).
    struct Decoding;

private:
    AudioClip() = default;
    // Takes over the samples of a background decode that has ended.
    void Settle() const;

    mutable int samples_ = 0;
    int channels_ = 0;
    int frequency_ = 0;
    mutable std::vector<float> data_;
    mutable AudioDataLoadState state_ = AudioDataLoadState::Loaded;
    mutable std::string loadError_;
    mutable std::unique_ptr<Decoding> decoding_;
};

}  // namespace Engine
