/*
 * Drives a sound manager against clips of constant level that arrive a frame after they are
 * requested, which makes load timing and mixed levels predictable. A test either warms a clip
 * first, so that a later play starts within the call, or leaves it cold to see what happens while
 * the load is pending. Results are read from the manager's sources and clip dictionary, from the
 * shelf's load counts and, for muting, from captured audio. Time moves only when a test steps the
 * runtime, so checks made between steps see the state right after a call.
 */
#include <gtest/gtest.h>

#include "tarn/engine/audio/AudioSystem.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/game/services/SEName.h"
#include "tarn/game/services/SoundManager.h"
#include "tarn/tests/game/ui/SoundTestClips.h"

using namespace Tarn;
using Engine::AudioSource;

namespace {

constexpr float kFrame = 1.f / 60.f;

class SoundManagerTest : public ::testing::Test {
protected:
    // The shelf has already installed its clip loader when this body runs, so the manager created
    // here never loads without it. Effects last the default one second, while the two music clips
    // last four and so keep playing through the tests that step for half a second.
    SoundManagerTest() {
        for (const std::string& se : {SEName::CollectBill, SEName::CollectGold, SEName::Build, SEName::Pay,
                                      SEName::Levelup, SEName::CarStart, SEName::Helicopter})
            shelf.Add("Sound/SE/" + se, 0.01f);
        shelf.Add("Sound/BGM/BGM", 0.3f, 4.f);
        shelf.Add("Sound/BGM/Other", 0.2f, 4.f);
        sound = Engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
        // The sink captures this and writes to problems, so the destructor has to remove it before
        // the members go away.
        logId = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view line) {
            if (level >= Engine::LogLevel::Warning) problems.emplace_back(line);
        });
    }
    ~SoundManagerTest() override { Engine::Log::RemoveSink(logId); }

    // Lists the effect sources now sounding the named clip. The null check is needed because a
    // stopped source has no clip. A request whose clip is still loading is not counted, which lets
    // tests tell pending from started.
    std::vector<AudioSource*> Playing(const std::string& name) const {
        std::vector<AudioSource*> out;
        for (auto& s : sound->SeSourceList())
            if (s->isPlaying() && s->clip() && s->clip()->Name() == name) out.push_back(s.Get());
        return out;
    }
    // Plays and waits for the clip to arrive.
    void Warm(const std::string& se) {
        // The shelf delivers one frame after the request, and two steps cover that. StopSE then
        // frees the source but leaves the clip in the dictionary, so the next PlaySE of this name
        // starts without a step.
        sound->PlaySE(se, false, -1, 1, true);
        rt.StepFrames(2, kFrame);
        sound->StopSE();
    }

    // Declaration order matters: the runtime is built first and destroyed last, so it outlives the
    // shelf, whose destructor takes the clip loader back out of the manager.
    Engine::Runtime rt;
    SoundTest::ClipShelf shelf;
    SoundManager* sound = nullptr;
    std::vector<std::string> problems;
    int logId = 0;
};

TEST_F(SoundManagerTest, CreatesItsSourcesAndRegistersOnce) {
    EXPECT_EQ(SoundManager::Instance(), sound);
    ASSERT_EQ(sound->SeSourceList().size(), 32u);
    EXPECT_TRUE(sound->BgmSource()->loop());
    EXPECT_TRUE(sound->EnvironmentalSoundSource()->loop());
    // 32 effect sources plus one for music and one for the environment make 34.
    EXPECT_EQ(sound->gameObject()->GetComponents<AudioSource>().size(), 34u);

    auto* second = Engine::GameObject::Create("Another")->AddComponent<SoundManager>();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(SoundManager::Instance(), sound) << "the first sound manager stays registered";
}

TEST_F(SoundManagerTest, VolumeRule) {
    // The expected volume is master * the type's own volume * the requested volume, where -1
    // requests full volume and mute gives 0. SoundVolume takes master, music, effects, environment
    // and mute in that order. The first case is 0.5 * 0.8 = 0.4, and asking for 0.5 halves it to
    // 0.2. The environment case is 0.5 * 0.4 * 0.5 = 0.1.
    struct Case {
        SoundType type;
        SoundVolume settings;
        float volume;
        float expected;
    };
    const Case cases[] = {
        {SoundType::SE, SoundVolume(0.5f, 1, 0.8f, 1, false), -1.f, 0.4f},
        {SoundType::SE, SoundVolume(0.5f, 1, 0.8f, 1, false), 0.5f, 0.2f},
        {SoundType::SE, SoundVolume(1, 1, 1, 1, true), -1.f, 0.f},
        {SoundType::BGM, SoundVolume(0.5f, 0.6f, 0.1f, 0.1f, false), -1.f, 0.3f},
        {SoundType::BGM, SoundVolume(1, 1, 1, 1, true), 0.7f, 0.f},
        {SoundType::Environment, SoundVolume(0.5f, 0.1f, 0.1f, 0.4f, false), 0.5f, 0.1f},
        {SoundType::Environment, SoundVolume(1, 1, 1, 1, true), -1.f, 0.f},
    };
    // The effect and environment cases read their source straight after the call, so these clips
    // must already be loaded. One warm-up as an effect also serves the environment sound, since
    // both use the same cached clip.
    Warm(SEName::Build);
    Warm(SEName::Helicopter);
    for (const Case& c : cases) {
        // Stopping everything first gives each case an empty pool, so the effect lands in source
        // 0, where the case looks for it. It also makes the music start anew, because asking for
        // music that is already playing does not restart it.
        sound->StopSE();
        sound->StopBGM();
        sound->StopEnvironmentalSound();
        sound->SetSoundVolume(c.settings);
        AudioSource* source = nullptr;
        switch (c.type) {
            case SoundType::SE:
                sound->PlaySE(SEName::Build, false, c.volume);
                source = sound->SeSourceList()[0].Get();
                break;
            case SoundType::BGM:
                sound->PlayBGM("BGM", c.volume);
                // Music is not warmed, so its first case needs these frames for the load.
                rt.StepFrames(2, kFrame);
                source = sound->BgmSource();
                break;
            case SoundType::Environment:
                sound->PlayEnvironmentalSound(SEName::Helicopter, c.volume);
                source = sound->EnvironmentalSoundSource();
                break;
        }
        ASSERT_TRUE(source->isPlaying()) << static_cast<int>(c.type);
        EXPECT_FLOAT_EQ(source->volume(), c.expected) << static_cast<int>(c.type) << " at " << c.volume;
    }
}

TEST_F(SoundManagerTest, PoolPlaysThirtyTwoAndDropsTheRest) {
    Warm(SEName::CollectGold);
    Warm(SEName::CollectBill);
    Warm(SEName::Build);
    // The fifth argument allows copies of the same effect. Without it, each call would restart one
    // source and the pool would never fill.
    for (int i = 0; i < 32; ++i) sound->PlaySE(SEName::CollectGold, false, -1, 1, true);
    sound->PlaySE(SEName::CollectBill, false, -1, 1, true);
    sound->PlaySE(SEName::Build);
    EXPECT_EQ(Playing(SEName::CollectGold).size(), 32u) << "no playing effect gave up its source";
    EXPECT_TRUE(Playing(SEName::CollectBill).empty());
    EXPECT_TRUE(Playing(SEName::Build).empty());
    // A full pool is normal and must not log a warning. The message calls front() only when the
    // check fails, which is when the list has an entry.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(sound->SeSourceList().size(), 32u);

    // The effects last 1 second, so 1.1 seconds is enough for them to end and release their
    // sources.
    rt.StepSeconds(1.1f, kFrame);
    sound->PlaySE(SEName::CollectBill, false, -1, 1, true);
    EXPECT_EQ(Playing(SEName::CollectBill).size(), 1u) << "sources are free again once the effects end";
}

TEST_F(SoundManagerTest, NonDuplicableEffectRestartsAndDuplicableOnesAddUp) {
    Warm(SEName::Build);
    Warm(SEName::CollectGold);
    sound->PlaySE(SEName::Build);
    // Ten frames are about 0.167 seconds, clearly past the 0.1 checked below, so a return to 0 can
    // only come from a restart.
    rt.StepFrames(10, kFrame);
    ASSERT_EQ(Playing(SEName::Build).size(), 1u);
    EXPECT_GT(Playing(SEName::Build)[0]->time(), 0.1f);
    sound->PlaySE(SEName::Build);
    ASSERT_EQ(Playing(SEName::Build).size(), 1u);
    EXPECT_EQ(Playing(SEName::Build)[0]->time(), 0.f) << "started again from the top";

    sound->PlaySE(SEName::CollectGold, false, -1, 1, true);
    sound->PlaySE(SEName::CollectGold, false, -1, 1, true);
    EXPECT_EQ(Playing(SEName::CollectGold).size(), 2u);

    sound->StopSE(SEName::CollectGold);
    EXPECT_EQ(Playing(SEName::CollectGold).size(), 1u) << "StopSE(name) stops one copy";
    EXPECT_EQ(Playing(SEName::Build).size(), 1u);
    sound->StopSE();
    // StopSE without a name also drops the clips, so a stopped source keeps no trace of what it
    // last played.
    for (auto& s : sound->SeSourceList()) {
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->clip(), nullptr);
    }
}

TEST_F(SoundManagerTest, PlayingTheSameMusicAgainDoesNotRestartIt) {
    sound->PlayBGM("BGM");
    // 30 frames are 0.5 seconds. The load takes a frame or two of that, which still leaves more
    // than 0.4 seconds of playback.
    rt.StepFrames(30, kFrame);
    AudioSource* bgm = sound->BgmSource();
    ASSERT_TRUE(bgm->isPlaying());
    float before = bgm->time();
    EXPECT_GT(before, 0.4f);
    sound->PlayBGM("BGM");
    rt.Step(kFrame);
    // A restart would put the time near one frame, about 0.017 seconds, far below the earlier
    // position.
    EXPECT_GT(bgm->time(), before);
    EXPECT_EQ(shelf.Loads("Sound/BGM/BGM"), 1);

    sound->SetBGMPitch(2.f);
    EXPECT_EQ(bgm->pitch(), 2.f);
    // Changing the music has to undo the doubled pitch, or one track's speed would carry over to
    // the next.
    sound->PlayBGM("Other");
    rt.StepFrames(2, kFrame);
    EXPECT_EQ(bgm->clip()->Name(), "Other");
    EXPECT_EQ(bgm->pitch(), 1.f) << "music always starts at pitch 1";
    EXPECT_TRUE(bgm->loop());
    sound->StopBGM();
    EXPECT_FALSE(bgm->isPlaying());
    EXPECT_EQ(bgm->clip(), nullptr);
}

TEST_F(SoundManagerTest, MuteSilencesMusicAndEffectsButNotTheEnvironment) {
    auto& audio = Engine::AudioSystem::Get();
    // These replace the quiet 0.01 clips and must come before the first play, because the manager
    // keeps the clip it loaded first. The distinct levels show which sounds are in the mix.
    shelf.Add("Sound/SE/bill", 0.25f, 4.f);
    shelf.Add("Sound/SE/heri", 0.125f, 4.f);
    sound->PlayBGM("BGM");
    sound->PlaySE(SEName::CollectBill);
    sound->PlayEnvironmentalSound(SEName::Helicopter);
    rt.StepFrames(2, kFrame);

    sound->Mute(true);
    sound->PlaySE(SEName::CollectBill, false, -1, 1, true);  // started while muted: silent too
    audio.StartCapture();
    rt.Step(kFrame);
    auto mix = audio.TakeCapture();
    // The clips have a constant level, so one sample is enough to judge the mix. 0.125 is the
    // environment clip alone; either other clip would raise the sum.
    EXPECT_FLOAT_EQ(mix[100], 0.125f) << "only the helicopter is heard";
    EXPECT_EQ(Playing(SEName::CollectBill).size(), 2u) << "muted sounds keep playing";

    sound->Mute(false);
    audio.StartCapture();
    rt.Step(kFrame);
    mix = audio.TakeCapture();
    // The effect counts twice, once for the copy started before muting and once for the copy
    // started during it. The sum is 0.3 + 0.25 + 0.25 + 0.125 = 0.925, which the mixer then passes
    // through its soft clip.
    EXPECT_NEAR(mix[100], Engine::AudioMixer::SoftClip(0.3f + 0.25f + 0.25f + 0.125f), 1e-6f);
}

TEST_F(SoundManagerTest, EachNameIsLoadedOnceAndKeptUnderItsName) {
    sound->PlaySE(SEName::Pay, false, -1, 1, true);
    sound->PlaySE(SEName::Pay, false, -1, 1, true);  // while the first load is on its way
    EXPECT_EQ(Playing(SEName::Pay).size(), 0u);
    rt.StepFrames(2, kFrame);
    EXPECT_EQ(Playing(SEName::Pay).size(), 2u) << "both requests sound once the clip is there";
    sound->PlaySE(SEName::Pay, false, -1, 1, true);
    EXPECT_EQ(Playing(SEName::Pay).size(), 3u) << "a cached clip starts at once";
    // The environment sound asks for a clip that effects have already loaded, so the load count
    // must stay at 1.
    sound->PlayEnvironmentalSound(SEName::Pay);
    rt.StepFrames(2, kFrame);
    EXPECT_EQ(shelf.Loads("Sound/SE/pay"), 1);
    ASSERT_EQ(sound->AudioDictionary().count(SEName::Pay), 1u);
    EXPECT_EQ(sound->AudioDictionary().at(SEName::Pay), shelf.clips["Sound/SE/pay"]);

    // A missing clip is reported once by the loader and not asked for again in the run.
    sound->PlaySE("nothing");
    rt.StepFrames(2, kFrame);
    for (int i = 0; i < 5; ++i) {
        sound->PlaySE("nothing");
        rt.StepFrames(2, kFrame);
    }
    // Music and effects load from different addresses, so the same name failing as an effect does
    // not stop this request from trying its own address once.
    sound->PlayBGM("nothing");
    rt.StepFrames(2, kFrame);
    EXPECT_EQ(shelf.Loads("Sound/SE/nothing"), 1);
    EXPECT_EQ(shelf.Loads("Sound/BGM/nothing"), 1);
    EXPECT_EQ(sound->AudioDictionary().count("nothing"), 0u);
}

// Sounds stopped before their clip has arrived stay stopped: a scene change (StopBGM, StopSE)
// or the end of a helicopter flight must not be undone a frame later by the load.
TEST_F(SoundManagerTest, StopsBeforeTheClipArrivesHold) {
    // Each stop comes in the same frame as its play, while the load is still pending. The pairs
    // cover music, a named effect, the stop for all effects, and the environment sound.
    sound->PlayBGM("BGM");
    sound->StopBGM();
    sound->PlaySE(SEName::Helicopter, true, -1, 1, false);
    sound->StopSE(SEName::Helicopter);
    sound->PlaySE(SEName::Levelup);
    sound->StopSE();
    sound->PlayEnvironmentalSound(SEName::CarStart);
    sound->StopEnvironmentalSound();
    rt.StepFrames(3, kFrame);
    EXPECT_FALSE(sound->BgmSource()->isPlaying());
    EXPECT_FALSE(sound->EnvironmentalSoundSource()->isPlaying());
    EXPECT_TRUE(Playing(SEName::Helicopter).empty());
    EXPECT_TRUE(Playing(SEName::Levelup).empty());
    EXPECT_EQ(sound->AudioDictionary().count("BGM"), 1u) << "the clips are still kept";

    // The music asked for last wins, whatever order the loads finish in.
    shelf.Add("Sound/BGM/Late", 0.1f);
    sound->PlayBGM("Late");
    // BGM is cached by now and Late is not, so Late's load finishes after the newer request. Its
    // arrival must not replace the music chosen last.
    sound->PlayBGM("BGM");
    rt.StepFrames(3, kFrame);
    EXPECT_EQ(sound->BgmSource()->clip()->Name(), "BGM");
}

TEST_F(SoundManagerTest, LoadsEndWithTheManager) {
    sound->PlayBGM("BGM");
    // The manager is destroyed while its music load is still pending. Stepping on gives the late
    // clip a chance to arrive, which must do no harm.
    Engine::Destroy(sound->gameObject());
    rt.StepFrames(3, kFrame);
    EXPECT_EQ(SoundManager::Instance(), nullptr);
}

}  // namespace
