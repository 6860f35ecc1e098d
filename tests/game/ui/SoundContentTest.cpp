/*
 * Plays sounds from the built game content through a manager made by the component registry, so
 * that names, content and JSON settings are tested together instead of against fake clips.
 * Requests go out first, a few frames are stepped so the loads can arrive, and then the clip cache
 * and the sources are inspected. The scene change hook is called after that, while music is still
 * playing, so that there is something to stop.
 */
#include <gtest/gtest.h>

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/game/GameSetup.h"
#include "tarn/game/flow/SceneLoader.h"
#include "tarn/game/services/SEName.h"
#include "tarn/game/services/SoundManager.h"
#include "tarn/game/services/SoundRegister.h"

using namespace Tarn;

namespace {

constexpr float kFrame = 1.f / 60.f;

// The game's own sound files, through the catalogue and the addressable loader.
TEST(SoundContent, EveryNamedSoundLoadsFromTheGamesContent) {
    Engine::Runtime rt;
    Engine::Content::Install(rt, TARN_BUILD_CONTENT_DIR);  // with the generated sounds
    RegisterSoundComponents();
    InstallSceneChangeSoundStop();
    auto* go = Engine::GameObject::Create("SoundManager");
    std::string error;
    auto* sound = dynamic_cast<SoundManager*>(Engine::ComponentRegistry::Instance().Create(
        *go, "SoundManager", nlohmann::json{{"soundVolume", {{"masterVolume", 0.5}}}}, error));
    ASSERT_NE(sound, nullptr) << error;
    EXPECT_FLOAT_EQ(sound->GetSoundVolume().MasterVolume(), 0.5f);

    const std::string effects[] = {SEName::CollectBill, SEName::CollectGold, SEName::Build, SEName::Pay, SEName::Click,
                                   SEName::Levelup, SEName::CarStart, SEName::Helicopter};
    for (const std::string& se : effects) sound->PlaySE(se, false, -1, 1, true);
    sound->PlayBGM("BGM");
    sound->PlayEnvironmentalSound(SEName::Helicopter);
    rt.StepFrames(3, kFrame);
    for (const std::string& se : effects) {
        ASSERT_EQ(sound->AudioDictionary().count(se), 1u) << se;
        EXPECT_EQ(sound->AudioDictionary().at(se)->Name(), se) << "StopSE finds effects by their clip's name";
    }
    Engine::AudioSource* bgm = sound->BgmSource();
    ASSERT_TRUE(bgm->isPlaying());
    EXPECT_EQ(bgm->clip()->Name(), "BGM");
    EXPECT_GE(bgm->clip()->length(), 30.f);
    // The JSON sets just the master volume, so the music volume it leaves out and the default play
    // volume must both count as 1: 0.5 * 1 * 1 = 0.5.
    EXPECT_FLOAT_EQ(bgm->volume(), 0.5f);

    // A scene change stops music and effects; the environment sound is the caller's to stop.
    ASSERT_TRUE(SceneLoader::stopSoundOnSceneChange);
    SceneLoader::stopSoundOnSceneChange();
    EXPECT_FALSE(bgm->isPlaying());
    for (auto& s : sound->SeSourceList()) EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(sound->EnvironmentalSoundSource()->isPlaying());

    // Destruction takes effect during the next step. The hook is static and would outlive the
    // manager, so it must be empty by then.
    Engine::Destroy(go);
    rt.Step(kFrame);
    EXPECT_FALSE(SceneLoader::stopSoundOnSceneChange);
}

}  // namespace
