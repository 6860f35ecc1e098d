/*
 * Plays sources through a real Runtime and compares the captured output with numbers worked out
 * beforehand. A test that listens creates the Runtime, starts its sources, calls StartCapture,
 * steps whole frames and takes the capture, which is interleaved stereo at 48000 frames a second.
 * Constant clips make levels easy to predict, and sine clips show timing and pitch. SoftClip is
 * also called directly, since the summed mix goes through it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tarn/engine/audio/AudioMixer.h"
#include "tarn/engine/audio/AudioSource.h"
#include "tarn/engine/audio/AudioSystem.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/tests/engine/audio/AudioTestUtil.h"

using namespace Engine;
using namespace AudioTest;

namespace {

constexpr float kFrame = 1.f / 60.f;  // 800 output frames

// The component belongs to its game object, so tests use the pointer without deleting it and must
// not touch it once the object is destroyed.
AudioSource* NewSource(const std::shared_ptr<AudioClip>& clip, const char* name = "speaker") {
    auto* src = GameObject::Create(name)->AddComponent<AudioSource>();
    src->SetClip(clip);
    return src;
}

struct LengthCase {
    int rate;
    int channels;
    float pitch;
};

class PlayedLength : public ::testing::TestWithParam<LengthCase> {};

// A one-second 440 Hz tone at any rate and pitch lasts 1/pitch seconds of output, at 440 × pitch Hz,
// and the source reports the end in the frame that reaches it.
TEST_P(PlayedLength, FollowsRateAndPitch) {
    const auto c = GetParam();
    Runtime rt;
    auto& audio = AudioSystem::Get();
    AudioSource* src = NewSource(Sine("tone", 440.f, 1.f, c.rate, c.channels));
    src->SetPitch(c.pitch);
    src->Play();
    audio.StartCapture();

    // At pitch 2 the clip lasts 48000 / 2 = 24000 output frames, and (24000 + 799) / 800 = 30
    // steps reach the end; at pitch 0.5 it is 96000 frames and 120 steps. The clip's own rate does
    // not enter, because the tone is one second long at each rate.
    const int expected = static_cast<int>(std::ceil(48000.0 / c.pitch));
    const int frames = (expected + 799) / 800;  // the frame whose mix reaches the end
    rt.StepFrames(frames - 1, kFrame);
    EXPECT_TRUE(src->isPlaying());
    rt.Step(kFrame);
    EXPECT_FALSE(src->isPlaying());
    // Three more steps are captured, so a source that went on sounding past its end would raise
    // SoundingFrames.
    rt.StepFrames(3, kFrame);

    auto mix = audio.TakeCapture();
    EXPECT_NEAR(SoundingFrames(mix), expected, 2);
    const float seconds = expected / 48000.f;
    // The tone is sped up as much as it is shortened, so the expected count is 880 in each case.
    EXPECT_NEAR(ZeroCrossings(mix, expected), 2 * 440 * c.pitch * seconds, 3);
    EXPECT_EQ(mix[2 * 100], mix[2 * 100 + 1]) << "a mono clip sounds the same on both sides";
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayedLength,
                         ::testing::Values(LengthCase{48000, 1, 1.f}, LengthCase{48000, 1, 2.f},
                                           LengthCase{48000, 2, 0.5f}, LengthCase{44100, 1, 1.f},
                                           LengthCase{22050, 2, 2.f}));

TEST(AudioMixer, LoopRepeatsTheClipWithoutSeam) {
    Runtime rt;
    auto& audio = AudioSystem::Get();
    // 100 whole periods in 0.25 s, so the repeat is continuous.
    auto clip = Sine("loop", 400.f, 0.25f);
    AudioSource* src = NewSource(clip);
    src->SetLoop(true);
    src->Play();
    audio.StartCapture();
    // 60 steps give 48000 frames, four passes of the 12000-frame clip, so three seams lie in the
    // capture. The clip is mono, so `i % d.size()` below picks the frame directly, and its
    // amplitude of 0.5 is low enough for SoftClip to leave it unchanged.
    rt.StepFrames(60, kFrame);
    EXPECT_TRUE(src->isPlaying());
    auto mix = audio.TakeCapture();
    ASSERT_EQ(mix.size(), 2u * 48000);
    const auto& d = clip->data();
    float worst = 0;
    for (int i = 0; i < 48000; ++i) worst = std::max(worst, std::fabs(mix[2 * i] - d[i % d.size()]));
    EXPECT_LT(worst, 1e-5f);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    audio.StartCapture();
    rt.Step(kFrame);
    EXPECT_EQ(SoundingFrames(audio.TakeCapture()), 0);
}

TEST(AudioMixer, VolumeScalesAndMuteKeepsTime) {
    Runtime rt;
    auto& audio = AudioSystem::Get();
    AudioSource* quiet = NewSource(Constant("dc", 0.5f, 4800), "quiet");
    quiet->SetVolume(0.25f);
    AudioSource* muted = NewSource(Constant("dc", 0.5f, 4800), "muted");
    muted->SetMute(true);
    quiet->Play();
    muted->Play();
    audio.StartCapture();
    rt.Step(kFrame);
    auto mix = audio.TakeCapture();
    // Index 200 is the left side of frame 100: 0.5 * 0.25 = 0.125.
    EXPECT_FLOAT_EQ(mix[200], 0.125f) << "only the unmuted source sounds, at its volume";
    rt.StepFrames(5, kFrame);  // 4800 frames = 6 frames of 800
    EXPECT_FALSE(quiet->isPlaying());
    EXPECT_FALSE(muted->isPlaying()) << "a muted source ends when it would have ended";

    // Settings out of range are clamped, here 7 to 1 and -2 to 0.
    quiet->SetVolume(7.f);
    EXPECT_EQ(quiet->volume(), 1.f);
    quiet->SetPitch(-2.f);
    EXPECT_EQ(quiet->pitch(), 0.f);
}

TEST(AudioMixer, SoftClipPassesQuietSoundAndBendsLoudSums) {
    EXPECT_EQ(AudioMixer::SoftClip(0.5f), 0.5f);
    EXPECT_EQ(AudioMixer::SoftClip(-0.8f), -0.8f);
    float prev = 0;
    // The curve must still stay below 1 in float precision at 40, where a plain tanh would already
    // round to 1.
    for (float x : {0.81f, 1.f, 2.f, 4.f, 40.f}) {
        float y = AudioMixer::SoftClip(x);
        EXPECT_GT(y, prev);
        EXPECT_LT(y, 1.f);
        EXPECT_EQ(AudioMixer::SoftClip(-x), -y);
        prev = y;
    }

    Runtime rt;
    auto& audio = AudioSystem::Get();
    for (int i = 0; i < 4; ++i) NewSource(Constant("dc", 0.9f, 48000))->Play();
    audio.StartCapture();
    rt.Step(kFrame);
    auto mix = audio.TakeCapture();
    // Four sources of 0.9 add up to 3.6, and the bend is applied once to that sum; bending each
    // source first would give another value.
    EXPECT_FLOAT_EQ(mix[10], AudioMixer::SoftClip(3.6f));
}

TEST(AudioMixer, TheOutputStaysWithinFullScaleWhenSumsOverflow) {
    EXPECT_EQ(AudioMixer::SoftClip(std::numeric_limits<float>::infinity()), 1.f);
    EXPECT_EQ(AudioMixer::SoftClip(-std::numeric_limits<float>::infinity()), -1.f);
    EXPECT_EQ(AudioMixer::SoftClip(std::numeric_limits<float>::quiet_NaN()), 0.f);

    Runtime rt;
    auto& audio = AudioSystem::Get();
    // Each loud but finite; their sum is not.
    for (int i = 0; i < 4; ++i) NewSource(Constant("loud", 3e38f, 48000))->Play();
    audio.StartCapture();
    rt.Step(kFrame);
    auto mix = audio.TakeCapture();
    ASSERT_FALSE(mix.empty());
    // A NaN fails both comparisons, so it is caught here as well as a value out of range.
    for (float s : mix) ASSERT_TRUE(s >= -1.f && s <= 1.f) << s;
}

TEST(AudioSource, InactiveOrDestroyedSourcesLeaveTheMix) {
    Runtime rt;
    auto& audio = AudioSystem::Get();
    LogCapture log;
    auto clip = Constant("dc", 0.5f, 48000);

    AudioSource* off = NewSource(clip, "off");
    off->gameObject()->SetActive(false);
    off->Play();
    EXPECT_FALSE(off->isPlaying());
    EXPECT_EQ(log.Count("disabled audio source"), 1);

    AudioSource* hidden = NewSource(clip, "hidden");
    hidden->Play();
    hidden->gameObject()->SetActive(false);
    EXPECT_FALSE(hidden->isPlaying());

    AudioSource* gone = NewSource(clip, "gone");
    gone->Play();
    // The count of 1 also shows that `off` and `hidden` hold no place in the mixer.
    EXPECT_EQ(audio.mixer().PlayingCount(), 1);
    Destroy(gone->gameObject());
    rt.Step(kFrame);
    EXPECT_EQ(audio.mixer().PlayingCount(), 0);

    AudioSource* swapped = NewSource(clip, "swapped");
    swapped->Play();
    swapped->SetClip(Constant("other", 0.1f, 10));
    EXPECT_FALSE(swapped->isPlaying()) << "a new clip stops the old one";
}

}  // namespace
