// The gear button's settings, pressed through the touch input on the real game.
#include <gtest/gtest.h>

#include "tarn/engine/audio/AudioSource.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/game/services/AppPause.h"
#include "tarn/game/ui/PopupManager.h"
#include "tarn/game/services/PlayerSettings.h"
#include "tarn/game/services/SoundManager.h"
#include "tarn/game/ui/JoystickView.h"
#include "tarn/game/ui/BasePopup.h"
#include "tarn/game/ui/SettingsPopup.h"
#include "GameRun.h"

using namespace Tarn;

namespace {

// True when no live source is audible. Null entries are skipped, and a list without live sources
// also counts as muted, so a test should see false first before it trusts a true.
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
    // Also proves that there is at least one live effect source, without which the muted checks
    // further down would pass for nothing.
    EXPECT_FALSE(EffectsMuted());
    EXPECT_FALSE(SoundManager::Instance()->BgmSource()->mute());

    run.Tap(*settings->OpenButton());
    ASSERT_TRUE(settings->IsShown());
    for (auto s : {PlayerSettings::Switch::SoundEffects, PlayerSettings::Switch::Music, PlayerSettings::Switch::Vibration})
        EXPECT_TRUE(settings->ToggleOf(s)->isOn());
    // Music and effects are switched off while vibration is left alone, so the later checks can
    // tell that one switch does not drag another along.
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
    // Mute(false) lifts only the mute that Mute(true) set. The music switch is still off, so the
    // source has to stay muted.
    SoundManager::Instance()->Mute(false);
    EXPECT_TRUE(SoundManager::Instance()->BgmSource()->mute());

    run.Restart();
    ASSERT_TRUE(run.Boot());
    ASSERT_TRUE(run.UntilPlaying());
    // Checked before the panel is opened, so the values come from what was kept over the restart
    // and not from the toggles on screen.
    EXPECT_FALSE(PlayerSettings::IsOn(PlayerSettings::Switch::Music)) << "the switch is kept";
    EXPECT_FALSE(PlayerSettings::IsOn(PlayerSettings::Switch::SoundEffects));
    EXPECT_TRUE(SoundManager::Instance()->BgmSource()->mute());
    EXPECT_TRUE(EffectsMuted());
    // The earlier pointer belongs to the game that ran before the restart, so the popup is looked
    // up again.
    settings = Engine::FindObjectOfType<SettingsPopup>();
    run.Tap(*settings->OpenButton());
    EXPECT_FALSE(settings->ToggleOf(PlayerSettings::Switch::Music)->isOn());
    EXPECT_TRUE(settings->ToggleOf(PlayerSettings::Switch::Vibration)->isOn());
}

// A tap on a row's label flips its switch as a tap on the box does.
TEST(SettingsTest, ARowTogglesFromItsLabelToo) {
    GameRun run({720, 1280}, 0, "settings-label", false);
    ASSERT_TRUE(run.Boot());
    ASSERT_TRUE(run.UntilPlaying());
    auto* settings = Engine::FindObjectOfType<SettingsPopup>();
    ASSERT_TRUE(settings);
    run.Tap(*settings->OpenButton());
    ASSERT_TRUE(settings->IsShown());
    for (auto s : {PlayerSettings::Switch::SoundEffects, PlayerSettings::Switch::Music, PlayerSettings::Switch::Vibration}) {
        Engine::UI::Toggle* toggle = settings->ToggleOf(s);
        ASSERT_TRUE(toggle);
        // The label is a sibling of the toggle's box: the toggle's parent is the row that holds
        // both.
        Engine::Transform* label = toggle->transform()->parent()->Find("Label");
        ASSERT_TRUE(label);
        // Compared with its own earlier state, so the check holds whether the switch starts on or
        // off.
        const bool was = toggle->isOn();
        run.Tap(*label->gameObject()->GetComponent<Engine::RectTransform>());
        EXPECT_NE(toggle->isOn(), was) << label->parent()->gameObject()->Name();
        EXPECT_EQ(PlayerSettings::IsOn(s), toggle->isOn());
        // The popup throttles clicks, so a tap that follows too soon could be dropped. The wait at
        // the end of the loop does the same for the next row.
        run.Step(BasePopup::ClickThrottleFrames);
        run.Tap(*label->gameObject()->GetComponent<Engine::RectTransform>());
        EXPECT_EQ(toggle->isOn(), was) << "and back";
        run.Step(BasePopup::ClickThrottleFrames);
    }
}

TEST(SettingsTest, ADragOnTheOpenPanelDoesNotSteerThePlayer) {
    GameRun run({720, 1280}, 0, "settings-drag", false);
    ASSERT_TRUE(run.Boot());
    MainGameScene* scene = run.UntilPlaying();
    ASSERT_TRUE(scene && scene->Player());
    auto* settings = Engine::FindObjectOfType<SettingsPopup>();
    ASSERT_TRUE(settings);
    const Engine::Vector4 panel = GameRun::ScreenBounds(*settings->ToggleOf(PlayerSettings::Switch::Music));
    // The bounds hold the lower corner in x and y and the upper one in z and w, so this is the
    // middle: a box from 100 to 160 gives 130.
    const Engine::Vector2 from{(panel.x + panel.z) * 0.5f, (panel.y + panel.w) * 0.5f};

    // The same drag, with the panel open and then closed: only the second one walks.
    auto dragMoves = [&] {
        const Engine::Vector3 before = scene->Player()->transform()->position();
        // Down, moves and up share finger id 3, which makes them one touch.
        Engine::Input::Submit(Engine::InputEvents::TouchDown(3, from));
        run.Step();
        for (int i = 1; i <= 20; ++i) {
            // Positions are counted from the start point, not from the last move: 10 pixels at i =
            // 1, 200 at i = 20, which is also where the finger lifts.
            Engine::Input::Submit(Engine::InputEvents::TouchMove(3, from + Engine::Vector2(0, 10.f * i)));
            run.Step();
        }
        // Measured while the finger is still down, as the straight distance from the start.
        const float walked = glm::length(scene->Player()->transform()->position() - before);
        Engine::Input::Submit(Engine::InputEvents::TouchUp(3, from + Engine::Vector2(0, 200)));
        // Lets the release take effect, so the next drag begins with no finger down.
        run.Step();
        return walked;
    };
    run.Tap(*settings->OpenButton());
    ASSERT_TRUE(settings->IsShown());
    // Exactly zero, with no tolerance: a player who is not steered must not shift at all.
    EXPECT_EQ(dragMoves(), 0.f) << "the drag on the panel steered the player";
    run.Tap(*settings->CloseButton());
    ASSERT_FALSE(settings->IsShown());
    // The counter-check: without it the zero above could just mean that this drag never steers.
    EXPECT_GT(dragMoves(), 0.f) << "with the panel closed the same drag walks";
}

TEST(SettingsTest, LosingTheFocusPausesTheGameAndSilencesItUntilThePlayerIsBack) {
    GameRun run({720, 1280}, 0, "focus-pause", false);
    ASSERT_TRUE(run.Boot());
    ASSERT_TRUE(run.UntilPlaying());
    // Kept so that the end of the test compares with the speed the game really ran at instead of
    // assuming 1.
    const float scale = Engine::Time::timeScale();
    ASSERT_GT(scale, 0.f);
    ASSERT_FALSE(SoundManager::Instance()->BgmSource()->mute());

    Engine::Input::Submit(Engine::InputEvents::Focus(false));
    run.Step();
    EXPECT_TRUE(AppPause::IsPaused());
    EXPECT_EQ(Engine::Time::timeScale(), 0.f);
    EXPECT_TRUE(SoundManager::Instance()->BgmSource()->mute());
    EXPECT_TRUE(EffectsMuted());
    // Sampled once the pause holds, so that the next frame shows whether time still runs.
    const float gameTime = Engine::Time::time();
    run.Step();
    EXPECT_EQ(Engine::Time::time(), gameTime) << "game time stands still";

    // An advert's unmute while away does not bring the sound back early.
    SoundManager::Instance()->Mute(false);
    // The lost focus keeps its own hold on the sound, which Mute(false) does not release.
    EXPECT_TRUE(SoundManager::Instance()->BgmSource()->mute());

    Engine::Input::Submit(Engine::InputEvents::Focus(true));
    run.Step();
    EXPECT_TRUE(AppPause::IsPaused()) << "the game waits for the player's first touch";
    // Down and up go into separate frames so that the game sees a full touch, and the pause is
    // checked after the release.
    Engine::Input::Submit(Engine::InputEvents::TouchDown(1, {360, 640}));
    run.Step();
    Engine::Input::Submit(Engine::InputEvents::TouchUp(1, {360, 640}));
    run.Step();
    EXPECT_FALSE(AppPause::IsPaused());
    EXPECT_EQ(Engine::Time::timeScale(), scale);
    EXPECT_FALSE(SoundManager::Instance()->BgmSource()->mute());
    EXPECT_FALSE(EffectsMuted());
}

TEST(SettingsTest, DesktopKeysSwitchFullScreenAndEscPausesUnderAPopup) {
    GameRun run({1280, 720}, 0, "desktop-keys", true);
    ASSERT_TRUE(run.Boot());
    ASSERT_TRUE(run.UntilPlaying());
    // Down and up are stepped apart, so a second press of the same key counts as a new one.
    auto press = [&](Engine::KeyCode k) {
        Engine::Input::Submit(Engine::InputEvents::KeyDown(k));
        run.Step();
        Engine::Input::Submit(Engine::InputEvents::KeyUp(k));
        run.Step();
    };
    // Tested against the starting mode, so the test runs the same from a window or from full
    // screen; the second press also puts the mode back.
    const bool full = Engine::Screen::fullScreen();
    press(Engine::KeyCode::F11);
    EXPECT_NE(Engine::Screen::fullScreen(), full);
    press(Engine::KeyCode::F11);
    EXPECT_EQ(Engine::Screen::fullScreen(), full);

    Engine::Transform* holder = PopupManager::Instance()->PopupHolder();
    press(Engine::KeyCode::Escape);
    // The popup is found as the holder's only child, which is why the count is asserted before
    // GetChild(0) is used.
    ASSERT_EQ(holder->childCount(), 1);
    EXPECT_TRUE(AppPause::IsPaused());
    if (run.surface) run.Shoot("pause");
    Engine::Transform* popup = holder->GetChild(0);
    run.Tap(*popup->Find("Panel/YesButton"));
    run.Step();
    EXPECT_EQ(holder->childCount(), 0) << "Resume closes the popup";
    EXPECT_FALSE(AppPause::IsPaused());
    // An empty holder alone would not tell resuming from quitting, so the quit request is checked
    // too.
    EXPECT_FALSE(Engine::Application::quitRequested());

    press(Engine::KeyCode::Escape);
    ASSERT_EQ(holder->childCount(), 1);
    run.Tap(*holder->GetChild(0)->Find("Panel/NoButton"));
    // Quitting only raises a request here: the test goes on running and can still read the exit
    // code.
    EXPECT_TRUE(Engine::Application::quitRequested()) << "Quit ends the program";
    EXPECT_EQ(Engine::Application::exitCode(), 0);
}

// The pause popup and the window's focus each hold the pause; whichever lets go first, the game
// stays paused until the other one has let go too.
TEST(SettingsTest, APauseHeldByThePopupAndTheFocusEndsOnlyWhenBothLetGo) {
    GameRun run({1280, 720}, 0, "pause-holders", false);
    ASSERT_TRUE(run.Boot());
    ASSERT_TRUE(run.UntilPlaying());
    const float scale = Engine::Time::timeScale();
    Engine::Transform* holder = PopupManager::Instance()->PopupHolder();
    auto press = [&](Engine::KeyCode k) {
        Engine::Input::Submit(Engine::InputEvents::KeyDown(k));
        run.Step();
        Engine::Input::Submit(Engine::InputEvents::KeyUp(k));
        run.Step();
    };
    auto focus = [&](bool on) {
        Engine::Input::Submit(Engine::InputEvents::Focus(on));
        run.Step();
    };
    auto resume = [&] {
        ASSERT_EQ(holder->childCount(), 1);
        run.Tap(*holder->GetChild(0)->Find("Panel/NoButton"));
        run.Step();
        ASSERT_EQ(holder->childCount(), 0);
    };
    // Checks the three signs of a pause together: the flag, a time scale of 0 and muted music.
    // When not paused, the scale must be back at the value read at the start, and `when` names the
    // failing step.
    auto expectPaused = [&](bool paused, const char* when) {
        EXPECT_EQ(AppPause::IsPaused(), paused) << when;
        EXPECT_EQ(Engine::Time::timeScale(), paused ? 0.f : scale) << when;
        EXPECT_EQ(SoundManager::Instance()->BgmSource()->mute(), paused) << when;
    };

    // The focus goes and comes back while the popup is open.
    press(Engine::KeyCode::Escape);
    focus(false);
    focus(true);
    expectPaused(true, "the popup still holds the pause after the focus came back");
    resume();
    expectPaused(false, "Resume with the focus back");

    // The popup is closed while the window is away.
    press(Engine::KeyCode::Escape);
    focus(false);
    focus(false);  // a repeated report counts once
    resume();
    expectPaused(true, "the window is still away after Resume");
    // IsPaused cannot tell who is holding, so the holders are asked one by one: the focus still
    // holds and the menu does not.
    EXPECT_TRUE(AppPause::IsHeldBy(AppPause::Holder::Focus));
    EXPECT_FALSE(AppPause::IsHeldBy(AppPause::Holder::Menu));
    focus(true);
    expectPaused(false, "the focus came back");
}

// Steering keys show the stick too: at one fixed place, pushed all the way toward the keys.
TEST(SettingsTest, SteeringKeysShowTheStickPushedTheirWay) {
    for (const GameRun::Screen& shape : {GameRun::Screen{720, 1280}, GameRun::Screen{1280, 720}}) {
        SCOPED_TRACE(shape.Name());
        GameRun run(shape, 0, "keys" + shape.Name(), false);
        ASSERT_TRUE(run.Boot());
        ASSERT_TRUE(run.UntilPlaying());
        auto* stick = Engine::FindObjectOfType<JoystickView>();
        ASSERT_TRUE(stick);
        run.Step();
        EXPECT_FALSE(stick->IsShown());

        // x and y are the expected direction at length 1, with x to the right and y up. Up and
        // left together give 1 / sqrt(2) = 0.7071 on each axis.
        struct Case { std::vector<Engine::KeyCode> keys; float x, y; };
        const Case cases[] = {
            {{Engine::KeyCode::RightArrow}, 1.f, 0.f},
            {{Engine::KeyCode::W, Engine::KeyCode::A}, -0.7071f, 0.7071f},
        };
        // Filled by the first case and compared by the second, so the case with a positive x has
        // to come first.
        Engine::Vector2 place{0, 0};
        for (const Case& c : cases) {
            // All keys of a case go down before the next frame, so a diagonal starts as one push
            // and not as two directions in turn.
            for (auto k : c.keys) Engine::Input::Submit(Engine::InputEvents::KeyDown(k));
            run.Step(5);
            ASSERT_TRUE(stick->IsShown());
            const Engine::Vector2 knob = stick->KnobOffset();
            // Guards the divisions below against a zero length and makes sure that the knob has
            // visibly left the middle.
            ASSERT_GT(glm::length(knob), 10.f);
            // Divided by its length, the offset keeps only its direction, so the stick's size on
            // either screen shape does not matter: (-50, 50) has length 70.71 and gives (-0.7071,
            // 0.7071).
            EXPECT_NEAR(knob.x / glm::length(knob), c.x, 1e-3f);
            EXPECT_NEAR(knob.y / glm::length(knob), c.y, 1e-3f);
            if (c.x > 0) {
                place = stick->RingPosition();
                run.Shoot("keyboard-stick");
            } else {
                EXPECT_EQ(stick->RingPosition(), place) << "the stick keeps its place";
            }
            // All keys are let go before the next case, or the right arrow would still pull
            // against W and A.
            for (auto k : c.keys) Engine::Input::Submit(Engine::InputEvents::KeyUp(k));
            run.Step(2);
            EXPECT_FALSE(stick->IsShown()) << "letting go hides it";
        }
    }
}
