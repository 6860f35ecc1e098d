#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "tarn/engine/audio/AudioClip.h"
#include "tarn/engine/audio/AudioFile.h"
#include "tarn/engine/audio/AudioSource.h"
#include "tarn/engine/audio/AudioSystem.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/tests/engine/audio/AudioTestUtil.h"
#include "tarn/tools/tarn-synth/OggVorbisEncoder.h"

using namespace Engine;
using namespace AudioTest;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr float kFrame = 1.f / 60.f;  // 800 output frames, mixed as one block

Bytes ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The game's 32-second music, long enough that its decode outlasts many frames.
const Bytes& Music() {
    static const Bytes bytes = ReadAll(std::filesystem::path(TARN_BUILD_CONTENT_DIR) / "Sound/BGM/BGM.ogg");
    return bytes;
}

AudioSource* NewSource(const std::shared_ptr<AudioClip>& clip, bool loop) {
    auto* src = GameObject::Create("speaker")->AddComponent<AudioSource>();
    src->SetClip(clip);
    src->SetLoop(loop);
    return src;
}

// Started at once, the music is heard once its samples are there: silence before, then every
// sample from the first (none lost), and at the end it goes on from its first sample again.
TEST(AudioBackgroundLoad, MusicPlaysFromItsStartAndLoopsOnceDecoded) {
    ASSERT_GT(Music().size(), AudioClip::kBackgroundBytes) << "build tarn_sounds";
    std::string error;
    auto reference = AudioClip::LoadFromMemory(Music(), "BGM", &error);
    ASSERT_TRUE(reference) << error;
    const int n = reference->samples();
    ASSERT_EQ(reference->channels(), 2);
    ASSERT_EQ(reference->frequency(), AudioMixer::kSampleRate) << "one output frame per clip frame, so samples compare exactly";

    Runtime rt;
    auto& audio = AudioSystem::Get();
    audio.StartCapture();
    auto clip = AudioClip::LoadInBackground(Music(), "BGM", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples(), n) << "the length is known before the samples";
    EXPECT_EQ(clip->channels(), 2);
    AudioSource* src = NewSource(clip, true);
    src->SetVolume(0.5f);  // stays below the soft clipper's knee, so the mix is the samples halved
    src->Play();
    EXPECT_TRUE(src->isPlaying());

    // Headless frames run far faster than real time, so the decode may take many of them.
    int frames = 0;
    for (; frames < 1000000 && clip->loadState() == AudioDataLoadState::Loading; ++frames) rt.Step(kFrame);
    ASSERT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
    rt.StepFrames((n + n / 4) / 800, kFrame);
    EXPECT_TRUE(src->isPlaying());
    auto mix = audio.TakeCapture();

    // Whatever time the decode took is silence; the clip's own first sound then comes in place.
    const std::vector<float>& d = reference->data();
    auto firstSound = [](const std::vector<float>& x) {
        std::size_t i = 0;
        while (i < x.size() && x[i] == 0.f) ++i;
        return i / 2;
    };
    const std::size_t heard = firstSound(mix), inClip = firstSound(d);
    ASSERT_LT(heard, mix.size() / 2) << "the music was never heard";
    ASSERT_GE(heard, inClip);
    const std::size_t start = heard - inClip;
    int wrong = 0;
    for (std::size_t f = start; f < mix.size() / 2 && wrong < 5; ++f) {
        const std::size_t at = (f - start) % static_cast<std::size_t>(n);
        for (int c = 0; c < 2; ++c)
            if (mix[2 * f + c] != d[2 * at + c] * 0.5f) {
                ADD_FAILURE() << "output frame " << f << " (clip frame " << at << ", channel " << c << ") is "
                              << mix[2 * f + c] << ", the clip has " << d[2 * at + c] * 0.5f;
                ++wrong;
            }
    }
    EXPECT_GT(mix.size() / 2 - start, static_cast<std::size_t>(n)) << "the capture reaches past the loop point";
}

// Without a device or capture (headless) sources do not mix, but a waiting one still holds its place.
TEST(AudioBackgroundLoad, UnheardSourcesWaitForTheirClipToo) {
    Runtime rt;
    std::string error;
    auto clip = AudioClip::LoadInBackground(Music(), "BGM", &error);
    ASSERT_TRUE(clip) << error;
    AudioSource* src = NewSource(clip, false);
    src->Play();
    rt.Step(kFrame);
    const float startedAt = src->time();
    ASSERT_EQ(clip->WaitForLoad(), AudioDataLoadState::Loaded);
    EXPECT_LE(startedAt, kFrame + 1e-4f);
    rt.StepFrames(60, kFrame);
    EXPECT_NEAR(src->time(), startedAt + 1.f, kFrame + 1e-4f) << "once the samples are there, time runs as usual";
    EXPECT_TRUE(src->isPlaying());
}

// Clips dropped, sources stopped or destroyed while their clip decodes: nothing crashes, nothing
// keeps running, and whatever still holds the clip gets it whole.
TEST(AudioBackgroundLoad, StoppingAndDestroyingWhileDecoding) {
    Runtime rt;
    auto& audio = AudioSystem::Get();
    audio.StartCapture();
    std::string error;
    for (int i = 0; i < 8; ++i) {
        auto dropped = AudioClip::LoadInBackground(Music(), "BGM", &error);
        ASSERT_TRUE(dropped) << error;
    }
    {
        auto clip = AudioClip::LoadInBackground(Music(), "BGM", &error);
        AudioSource* stopped = NewSource(clip, true);
        stopped->Play();
        rt.Step(kFrame);
        stopped->Stop();
        AudioSource* destroyed = NewSource(clip, true);
        destroyed->Play();
        rt.Step(kFrame);
        Destroy(destroyed->gameObject());
        clip.reset();
        stopped->SetClip(nullptr);
    }
    rt.StepFrames(5, kFrame);
    EXPECT_EQ(audio.mixer().PlayingCount(), 0);
    EXPECT_EQ(SoundingFrames(audio.TakeCapture()), 0) << "nothing that was stopped or destroyed is heard";

    auto kept = AudioClip::LoadInBackground(Music(), "BGM", &error);
    auto* src = NewSource(kept, false);
    src->Play();
    Destroy(src->gameObject());
    rt.Step(kFrame);
    EXPECT_EQ(kept->WaitForLoad(), AudioDataLoadState::Loaded);
    EXPECT_EQ(kept->data().size(), static_cast<std::size_t>(kept->samples()) * 2);
}

// Damage is reported whenever it shows: a stream that is no stream at once, one damaged further
// in when the decode reaches it (a clip that fails, one error line, a source that ends silent).
TEST(AudioBackgroundLoad, DamagedStreamsReportTheirError) {
    std::string error;
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    };
    const Case atOnce[] = {
        {"empty", {}, "unknown audio format"},
        {"Ogg header only", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Ogg Vorbis"},
    };
    for (const Case& c : atOnce) {
        EXPECT_EQ(AudioClip::LoadInBackground(c.file, "x", &error), nullptr) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }

    // A page lost in the middle: a hole the decoder must not paper over.
    Bytes damaged = Music();
    const std::uint8_t pageMark[] = {'O', 'g', 'g', 'S'};
    auto page = std::search(damaged.begin() + damaged.size() / 2, damaged.end(), std::begin(pageMark), std::end(pageMark));
    auto next = std::search(page + 4, damaged.end(), std::begin(pageMark), std::end(pageMark));
    ASSERT_NE(next, damaged.end());
    damaged.erase(page, next);
    EXPECT_EQ(AudioClip::LoadFromMemory(damaged, "BGM", &error), nullptr) << "decoded at once, it is refused too";
    const std::string atOnceError = error;
    Runtime rt;
    auto& audio = AudioSystem::Get();
    audio.StartCapture();
    LogCapture log(LogLevel::Error);
    auto clip = AudioClip::LoadInBackground(damaged, "BGM", &error);
    ASSERT_TRUE(clip) << "the headers are whole: " << error;
    AudioSource* src = NewSource(clip, true);
    src->Play();
    EXPECT_EQ(clip->WaitForLoad(), AudioDataLoadState::Failed);
    EXPECT_EQ(clip->loadError(), atOnceError);
    EXPECT_EQ(clip->samples(), 0);
    EXPECT_TRUE(clip->data().empty()) << "no half clip that would play as noise";
    rt.StepFrames(2, kFrame);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(SoundingFrames(audio.TakeCapture()), 0);
    EXPECT_EQ(log.Count("cannot decode \"BGM\""), 1) << "one line, however often the clip is looked at";

    // The same through a file, as the content module loads music.
    auto dir = std::filesystem::temp_directory_path() / ("tarn-audio-bg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "music.ogg", std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()), damaged.size());
    auto fromFile = AudioClip::LoadFromFile((dir / "music.ogg").string(), &error);
    ASSERT_TRUE(fromFile) << error;
    EXPECT_EQ(fromFile->Name(), "music");
    EXPECT_EQ(fromFile->WaitForLoad(), AudioDataLoadState::Failed);
    std::filesystem::remove_all(dir);
}

// The hostile and cut-off files of the decoder's own tests, decoded in the background: errors,
// never crashes, never more than a clip may hold.
TEST(AudioBackgroundLoad, HostileAndTruncatedFilesEndCleanly) {
    const std::filesystem::path hostile = std::filesystem::path(TARN_SOURCE_DIR) / "tests/engine/audio/hostile";
    std::vector<std::pair<std::string, Bytes>> files;
    for (const char* name : {"segv-622.ogg", "segv-521.ogg", "huge-alloc-250.ogg", "slow-640.ogg"})
        files.emplace_back(name, ReadAll(hostile / name));
    Bytes ogg = TarnSynth::EncodeOggVorbis(std::vector<float>(48000, 0.25f), 1, 48000);
    for (std::size_t cut : {std::size_t{639}, std::size_t{58}, ogg.size() / 2})
        files.emplace_back("first " + std::to_string(cut) + " bytes", Bytes(ogg.begin(), ogg.begin() + cut));
    for (const auto& [what, bytes] : files) {
        std::string error;
        auto clip = AudioClip::LoadInBackground(bytes, "x", &error);
        if (!clip) {
            EXPECT_FALSE(error.empty()) << what;
            continue;
        }
        AudioDataLoadState state = clip->WaitForLoad();
        if (state == AudioDataLoadState::Failed) EXPECT_FALSE(clip->loadError().empty()) << what;
        else EXPECT_LE(clip->data().size(), AudioFile::MaxDecodedSamples) << what;
    }
}

}  // namespace
