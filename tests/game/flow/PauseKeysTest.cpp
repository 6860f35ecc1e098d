// Escape and the window's focus as a player at a desktop meets them: Escape closes what is on top
// or toggles the pause, an advert on screen ignores it, and a pause from a lost focus says so and
// ends with the first touch after the focus is back.
#include <gtest/gtest.h>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/game/flow/DesktopKeys.h"
#include "tarn/game/services/AdNetworkManager.h"
#include "tarn/game/services/AppPause.h"
#include "tarn/game/ui/BasePopup.h"
#include "tarn/game/ui/OkPopup.h"
#include "tarn/game/ui/PopupManager.h"
#include "tarn/game/ui/SettingsPopup.h"
#include "GameRun.h"

using namespace Tarn;

namespace {

class PauseKeysTest : public ::testing::Test {
protected:
    // Has to run first in a test: the popup helpers use `holder` without a null check, and the
    // popup layer is fetched after the game has reached play.
    void Start(const char* tag) {
        run = std::make_unique<GameRun>(GameRun::Screen{1280, 720}, 0, tag, false);
        ASSERT_TRUE(run->Boot());
        ASSERT_TRUE(run->UntilPlaying());
        holder = PopupManager::Instance()->PopupHolder();
        ASSERT_TRUE(holder);
    }
    // The step between down and up puts them in different frames, so a press takes two frames and
    // its effects are checked after the release.
    void Press(Engine::KeyCode k) {
        Engine::Input::Submit(Engine::InputEvents::KeyDown(k));
        run->Step();
        Engine::Input::Submit(Engine::InputEvents::KeyUp(k));
        run->Step();
    }
    // The message of the popup on top, or "" when none is open.
    std::string TopPopup() const {
        // Walks from the last child back, taking later children as the ones on top, and passes
        // over inactive popups, which still count as children. An open popup without a text gives
        // "?", which keeps it apart from "" for no popup.
        for (int i = holder->childCount() - 1; i >= 0; --i) {
            Engine::Transform* p = holder->GetChild(i);
            if (!p->gameObject()->activeSelf()) continue;
            auto* text = p->gameObject()->GetComponentInChildren<Engine::UI::Text>();
            return text ? text->text() : "?";
        }
        return "";
    }
    // Adds the active flag as 0 or 1, so three children of which one is active give 1.
    int OpenPopups() const {
        int n = 0;
        for (int i = 0; i < holder->childCount(); ++i) n += holder->GetChild(i)->gameObject()->activeSelf();
        return n;
    }

    std::unique_ptr<GameRun> run;
    // Not owned: it points into the objects of `run` and is good for as long as that run lives.
    Engine::Transform* holder = nullptr;
};

TEST_F(PauseKeysTest, EscapeWhilePausedResumes) {
    Start("esc-toggle");
    Press(Engine::KeyCode::Escape);
    ASSERT_EQ(OpenPopups(), 1);
    EXPECT_EQ(TopPopup(), DesktopKeys::PauseMessage);
    EXPECT_TRUE(AppPause::IsPaused());
    Press(Engine::KeyCode::Escape);
    run->Step();
    EXPECT_EQ(OpenPopups(), 0) << "the second Escape closes the pause";
    EXPECT_FALSE(AppPause::IsPaused());
    // Checks the clock besides the pause flag, because the game could report itself resumed while
    // time still stands still.
    EXPECT_GT(Engine::Time::timeScale(), 0.f);
    Press(Engine::KeyCode::Escape);
    EXPECT_EQ(OpenPopups(), 1) << "and a third pauses again";
}

TEST_F(PauseKeysTest, EscapeClosesTheOpenSettingsInsteadOfPausing) {
    Start("esc-settings");
    auto* settings = Engine::FindObjectOfType<SettingsPopup>();
    ASSERT_TRUE(settings);
    run->Tap(*settings->OpenButton());
    ASSERT_TRUE(settings->IsShown());
    Press(Engine::KeyCode::Escape);
    EXPECT_FALSE(settings->IsShown()) << "Escape closes the settings";
    EXPECT_EQ(OpenPopups(), 0) << "no pause on top of them";
    EXPECT_FALSE(AppPause::IsPaused());

    // A popup over the open settings closes first.
    run->Step(BasePopup::ClickThrottleFrames);
    // The steps before this tap match the popup's click throttle, so a second tap on the same
    // button is not taken for a repeat of the first.
    run->Tap(*settings->OpenButton());
    ASSERT_TRUE(settings->IsShown());
    PopupManager::Instance()->OkPopup()->Init("Note");
    run->Step();
    Press(Engine::KeyCode::Escape);
    run->Step();
    // The count is 0 while the settings are still shown: they are not among the active children of
    // the popup layer, which is why they are checked through IsShown.
    EXPECT_EQ(OpenPopups(), 0);
    EXPECT_TRUE(settings->IsShown()) << "the settings under the popup stay";
    Press(Engine::KeyCode::Escape);
    EXPECT_FALSE(settings->IsShown());
}

TEST_F(PauseKeysTest, EscapeDuringAnAdvertIsIgnoredThenAndAfter) {
    Start("esc-advert");
    AdNetworkManager* ads = AdNetworkManager::Instance();
    // Waits up to 600 frames for an advert and stops at the first valid one; the assert below
    // turns running out of frames into a clear failure.
    for (int i = 0; i < 600 && !ads->IsInterstitialValid(); ++i) run->Step();
    ASSERT_TRUE(ads->IsInterstitialValid());
    bool closed = false;
    // `closed` is captured by reference, so it must outlive the advert; it is set by the callback
    // and read after the tap on Close.
    ads->ShowInterstitial([&] { closed = true; }, [] {});
    run->Step();
    ASSERT_TRUE(ads->IsInterstitialShowing());
    Press(Engine::KeyCode::Escape);
    EXPECT_EQ(OpenPopups(), 0) << "nothing opens under the advert";
    EXPECT_TRUE(ads->IsInterstitialShowing()) << "the advert stays";
    // The overlay and its button are found by object name, so renaming either one in the game
    // fails the asserts here.
    Engine::GameObject* overlay = run->rt->Find("AdNetworkOverlay");
    ASSERT_TRUE(overlay);
    Engine::UI::Button* close = nullptr;
    for (auto* b : overlay->GetComponentsInChildren<Engine::UI::Button>())
        if (b->gameObject()->Name() == "Close") close = b;
    ASSERT_TRUE(close);
    run->Tap(*close);
    run->Step(3);
    ASSERT_TRUE(closed);
    EXPECT_EQ(OpenPopups(), 0) << "nor after it";
    EXPECT_FALSE(AppPause::IsPaused());
}

// Losing the focus pauses under "Paused"; the focus coming back leaves the game paused until the
// first touch or click, which resumes it.
TEST_F(PauseKeysTest, AFocusPauseShowsPausedAndEndsWithTheFirstTouchAfterwards) {
    Start("focus-overlay");
    // Both rounds use the same run, so the mouse round also needs the touch round to have left the
    // game fully resumed. The position is the centre of the 1280 by 720 screen.
    for (Engine::InputEvent resumeWith : {Engine::InputEvents::TouchDown(3, {640, 360}),
                                          Engine::InputEvents::MouseDown({640, 360})}) {
        Engine::Input::Submit(Engine::InputEvents::Focus(false));
        run->Step();
        EXPECT_TRUE(AppPause::IsPaused());
        EXPECT_EQ(TopPopup(), DesktopKeys::PauseMessage) << "the screen says the game is paused";
        Engine::Input::Submit(Engine::InputEvents::Focus(true));
        // Five frames with the focus back and no input show that the return of the focus alone
        // does not resume.
        run->Step(5);
        EXPECT_TRUE(AppPause::IsPaused()) << "still paused once the focus is back";
        EXPECT_EQ(TopPopup(), DesktopKeys::PauseMessage);
        Engine::Input::Submit(resumeWith);
        run->Step();
        // Both events in the list are pointer events, so get_if finds one. The release copies
        // source, id and position from the press, so touch 3 going down is matched by touch 3
        // going up and no pointer stays held into the next round.
        const auto* p = std::get_if<Engine::PointerEvent>(&resumeWith);
        Engine::Input::Submit(Engine::PointerEvent{Engine::PointerEventType::Up, p->source, p->pointerId, p->position});
        run->Step(2);
        EXPECT_FALSE(AppPause::IsPaused()) << "the first touch resumes";
        EXPECT_EQ(OpenPopups(), 0);
    }
}

}  // namespace
