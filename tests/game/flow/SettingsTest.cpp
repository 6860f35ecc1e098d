// The gear button's settings, pressed through the touch input on the real game.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "game/services/PlayerSettings.h"
#include "game/services/SoundManager.h"
#include "game/ui/SettingsPopup.h"
#include "GameRun.h"

using namespace Tarn;

namespace {

bool EffectsMuted() {
    for (const auto& s : SoundManager::Instance()->SeSourceList())
        if (s && !s->mute()) return false;
    return true;
}

}  // namespace

TEST(SettingsTest, ASwitchMutesAndStaysOffAfterARestart) {
    GameRun run({720, 1280}, 0, "settings", false);
    ASSERT_TRUE(run.Boot());
    ASSERT_TRUE(run.UntilPlaying());
    auto* settings = Engine::FindObjectOfType<SettingsPopup>();
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->IsShown());
    EXPECT_FALSE(EffectsMuted());
    EXPECT_FALSE(SoundManager::Instance()->BgmSource()->mute());

    run.Tap(*settings->OpenButton());
    ASSERT_TRUE(settings->IsShown());
    for (auto s : {PlayerSettings::Switch::SoundEffects, PlayerSettings::Switch::Music, PlayerSettings::Switch::Vibration})
        EXPECT_TRUE(settings->ToggleOf(s)->isOn());
    run.Tap(*settings->ToggleOf(PlayerSettings::Switch::Music));
    run.Tap(*settings->ToggleOf(PlayerSettings::Switch::SoundEffects));
    EXPECT_TRUE(SoundManager::Instance()->BgmSource()->mute()) << "music off mutes the music at once";
    EXPECT_TRUE(EffectsMuted());
    EXPECT_TRUE(PlayerSettings::IsOn(PlayerSettings::Switch::Vibration));
    run.Shoot("settings");
    run.Tap(*settings->CloseButton());
    EXPECT_FALSE(settings->IsShown());

    // An advert's mute and unmute leave the player's choice alone.
    SoundManager::Instance()->Mute(true);
    SoundManager::Instance()->Mute(false);
    EXPECT_TRUE(SoundManager::Instance()->BgmSource()->mute());

    run.Restart();
    ASSERT_TRUE(run.Boot());
    ASSERT_TRUE(run.UntilPlaying());
    EXPECT_FALSE(PlayerSettings::IsOn(PlayerSettings::Switch::Music)) << "the switch is kept";
    EXPECT_FALSE(PlayerSettings::IsOn(PlayerSettings::Switch::SoundEffects));
    EXPECT_TRUE(SoundManager::Instance()->BgmSource()->mute());
    EXPECT_TRUE(EffectsMuted());
    settings = Engine::FindObjectOfType<SettingsPopup>();
    run.Tap(*settings->OpenButton());
    EXPECT_FALSE(settings->ToggleOf(PlayerSettings::Switch::Music)->isOn());
    EXPECT_TRUE(settings->ToggleOf(PlayerSettings::Switch::Vibration)->isOn());
}
