/*
 * Checks how the audio system feeds an output device, using a fake that never drains, a driver
 * that does not exist and SDL's dummy driver. In each case the sources must advance with the
 * stepped game time, whatever the device does.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "tarn/engine/audio/AudioOutput.h"
#include "tarn/engine/audio/AudioSource.h"
#include "tarn/engine/audio/AudioSystem.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/tests/engine/audio/AudioTestUtil.h"

using namespace Engine;
using namespace AudioTest;

namespace {

constexpr float kFrame = 1.f / 60.f;

// A device that never plays: what is written stays queued, like a stalled sound card.
struct StalledDevice : AudioOutput {
    // Belongs to the test, which reads the samples here while the system owns the device.
    std::vector<float>* written;
    explicit StalledDevice(std::vector<float>* w) : written(w) {}
    bool Open(int rate, int channels, std::string&) override { return rate == 48000 && channels == 2; }
    void Write(const float* d, int frames) override { written->insert(written->end(), d, d + 2 * frames); }
    // Samples are interleaved stereo, so two make one frame. Nothing is ever taken out, so the
    // queue only grows.
    int QueuedFrames() const override { return static_cast<int>(written->size() / 2); }
    void Close() override {}
};

TEST(AudioOutput, GetsLeadSilenceThenTheMixAndNeverRunsFarAhead) {
    Runtime rt;
    auto& audio = AudioSystem::Get();
    std::vector<float> written;
    ASSERT_TRUE(audio.OpenOutput(std::make_unique<StalledDevice>(&written)));
    auto* src = GameObject::Create("s")->AddComponent<AudioSource>();
    src->SetClip(Constant("dc", 0.5f, 48000 * 5));
    src->Play();

    rt.Step(kFrame);
    // One step mixes 48000 / 60 = 800 frames, which follow the lead silence; the factor 2 is for
    // the channels.
    ASSERT_EQ(written.size(), 2u * (AudioSystem::kLeadFrames + 800));
    EXPECT_EQ(written[0], 0.f);
    EXPECT_EQ(written[2 * AudioSystem::kLeadFrames], 0.5f);

    rt.StepFrames(120, kFrame);
    // Writing without a limit would have queued 121 × 800 = 96,800 frames of mix by now.
    EXPECT_LE(written.size() / 2, static_cast<std::size_t>(AudioSystem::kMaxQueuedFrames));
    EXPECT_TRUE(src->isPlaying()) << "the game's time, not the device, moves the sources";
    // The clip lasts 300 steps. 121 have gone by, so it is still playing above, and 321 take it
    // past its end.
    rt.StepFrames(200, kFrame);
    EXPECT_FALSE(src->isPlaying());
}

// No sound card here: SDL cannot open a device. That is said once and the game goes on silently
// with sounds ending on time.
TEST(AudioOutput, MissingDeviceIsLoggedOnceAndTheGameGoesOn) {
    // Must be set before OpenDevice, where SDL picks its driver.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Runtime rt;
    auto& audio = AudioSystem::Get();
    LogCapture log;
    EXPECT_FALSE(audio.OpenDevice());
    EXPECT_FALSE(audio.OpenDevice());
    EXPECT_EQ(log.Count("no sound device"), 1);
    EXPECT_FALSE(audio.hasOutput());

    auto* src = GameObject::Create("s")->AddComponent<AudioSource>();
    // 1600 samples are exactly the two steps taken below.
    src->SetClip(Constant("dc", 0.5f, 1600));
    src->Play();
    rt.StepFrames(2, kFrame);
    EXPECT_FALSE(src->isPlaying());
    unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioOutput, SdlDummyDeviceOpensAndTakesTheMix) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Runtime rt;
    auto& audio = AudioSystem::Get();
    ASSERT_TRUE(audio.OpenDevice());
    auto* src = GameObject::Create("s")->AddComponent<AudioSource>();
    src->SetClip(Constant("dc", 0.5f, 4800));
    src->Play();
    // The clip needs six steps, so ten end it.
    rt.StepFrames(10, kFrame);
    EXPECT_FALSE(src->isPlaying());
    audio.CloseOutput();
    EXPECT_FALSE(audio.hasOutput());
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
