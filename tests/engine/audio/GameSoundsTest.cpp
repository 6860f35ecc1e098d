/*
 * Checks the synthesized game sounds twice, first as samples straight from the synthesizer and
 * then as files the build has written. The first test holds a table of the expected folder, length
 * and looping of each sound and measures level, offset and ends. The second loads the finished
 * files through AudioClip, so the build's content directory must be filled beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tarn/engine/audio/AudioClip.h"
#include "tarn/tools/tarn-synth/Dsp.h"
#include "tarn/tools/tarn-synth/Sounds.h"

namespace {

// Largest jump between neighbouring samples of one channel: `x[i - channels]` is the same side one
// frame earlier.
float MaxStep(const std::vector<float>& x, int channels) {
    float worst = 0;
    for (std::size_t i = channels; i < x.size(); ++i) worst = std::max(worst, std::fabs(x[i] - x[i - channels]));
    return worst;
}

// The sounds the build writes: each effect short, clean at both ends and loud enough without
// clipping; the two loops repeat without a jump at the seam.
TEST(GameSounds, ShapeAndLevels) {
    struct Expect {
        const char* name;
        const char* folder;
        float minSeconds, maxSeconds;
        bool loop;
    };
    const Expect expects[] = {
        {"bill", "SE", 0.05f, 0.3f, false},  {"gold", "SE", 0.1f, 0.6f, false},
        {"build", "SE", 0.3f, 1.2f, false},  {"pay", "SE", 0.05f, 0.3f, false},
        {"click", "SE", 0.02f, 0.1f, false},
        {"Lvup", "SE", 0.5f, 2.f, false},    {"StartEngine", "SE", 1.f, 3.f, false},
        {"heri", "SE", 1.f, 4.f, true},      {"BGM", "BGM", 30.f, 90.f, true},
    };
    // A sound added to the synthesizer fails here until it has a row in the table.
    ASSERT_EQ(TarnSynth::SoundNames().size(), std::size(expects));
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.name);
        TarnSynth::Sound s = TarnSynth::Synthesize(e.name);
        // The division by the size, front() and back() below need at least one sample.
        ASSERT_FALSE(s.samples.empty());
        EXPECT_EQ(s.name, e.name);
        EXPECT_EQ(s.folder, e.folder);
        EXPECT_EQ(s.loop, e.loop);
        const int ch = s.channels;
        const float seconds = s.samples.size() / static_cast<float>(ch * TarnSynth::kRate);
        EXPECT_GE(seconds, e.minSeconds);
        EXPECT_LE(seconds, e.maxSeconds);

        auto level = TarnSynth::Measure(s.samples, ch);
        EXPECT_LE(TarnSynth::Db(level.peak), -2.9f) << "headroom for several sounds at once";
        EXPECT_GE(TarnSynth::Db(level.loudest), -24.f) << "clearly audible";
        double mean = 0;
        for (float v : s.samples) mean += v;
        EXPECT_LT(std::fabs(mean / s.samples.size()), 0.01) << "no offset";

        if (e.loop) {
            // The last frame followed by the first holds just the wrap-around, so MaxStep returns
            // the jump heard when the loop restarts, for stereo the larger of the two sides.
            std::vector<float> seam(s.samples.end() - ch, s.samples.end());
            seam.insert(seam.end(), s.samples.begin(), s.samples.begin() + ch);
            EXPECT_LE(MaxStep(seam, ch), MaxStep(s.samples, ch)) << "the loop point is no louder a jump than the sound itself";
        } else {
            EXPECT_LT(std::fabs(s.samples.front()), 0.01f) << "starts without a click";
            EXPECT_LT(std::fabs(s.samples.back()), 0.01f) << "ends without a click";
        }
    }
}

TEST(GameSounds, GeneratedFilesLoadUnderTheirSoundNames) {
    for (const std::string& name : TarnSynth::SoundNames()) {
        std::string file = std::string(TARN_BUILD_CONTENT_DIR) + "/Sound/" + (name == "BGM" ? "BGM/BGM.ogg" : "SE/" + name + ".wav");
        std::string error;
        auto clip = Engine::AudioClip::LoadFromFile(file, &error);
        ASSERT_TRUE(clip) << error;
        // The clip takes its name from the file's stem, so the stem must match the sound's name in
        // case too.
        EXPECT_EQ(clip->Name(), name);
        EXPECT_EQ(clip->frequency(), 48000);
        if (name == "BGM") {
            EXPECT_EQ(clip->channels(), 2);
            EXPECT_EQ(clip->samples(), 32 * 48000) << "whole bars, so the music loops in time";
        }
    }
}

}  // namespace
