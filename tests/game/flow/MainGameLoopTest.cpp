// The main game loop's states after the play: the result sequence, the advert between stages and
// the stop of sound at a scene change, in the real game with the autoplay bot playing.
#include <cstdlib>
#include <functional>
#include <memory>

#include "FlowFixture.h"
#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/audio/AudioSource.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/input/Input.h"
#include "tarn/game/bot/AutoplayBot.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/data/UserSaveData.h"
#include "tarn/game/flow/MainGameModel.h"
#include "tarn/game/flow/MainGameScene.h"
#include "tarn/game/flow/SceneLoader.h"
#include "tarn/game/gimmicks/GimmickGoalController.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/services/AdNetworkConfig.h"
#include "tarn/game/services/AdNetworkManager.h"
#include "tarn/game/services/SEName.h"
#include "tarn/game/services/SoundManager.h"
#include "tarn/game/stage/CameraManager.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/ui/MainGameUiScene.h"
#include "tarn/game/ui/ResultUI.h"

using namespace Tarn;
using State = MainGameScene::GameState;

namespace {

// One frame at 60 per second. The time limits and the tolerances of the timing checks are counted
// in this step.
constexpr float kStep = 1.f / 60.f;

// Runs the game from boot with the bot as an input source. Start, PlayToResult and StepUntil are
// called in that order: a stage must be running before it can be played out, and the result state
// is where the checks begin.
class MainGameLoopTest : public FlowFixture {
protected:
    // The static flag and the environment variable both outlast a test, so they are cleared here
    // even when the test stopped at a failed assertion.
    void TearDown() override {
        MainGameModel::IsHideBanner = false;
        ::unsetenv(AdNetworkConfig::ModeEnvironment);
        FlowFixture::TearDown();
    }

    // Boots from a save with `clears` stages cleared and lets the bot play.
    void Start(int clears = 0) {
        // The save is written before the boot scene starts so that the game finds it. One clear
        // makes stage 2 the first to be played; with 0 no save is written and play begins at stage
        // 1.
        if (clears > 0) {
            UserSaveData save;
            save.SetClearCount(clears);
            ASSERT_TRUE(save.Save());
        }
        ASSERT_TRUE(rt->StartFirstScene("Boot"));
        bot = std::make_shared<AutoplayBot>();
        Engine::Input::AddSource(bot);
        ASSERT_TRUE(StepUntil([&] { return Scene() && Scene()->State() == State::Main; }, 10)) << "no stage to play";
    }

    // Looks the scene up while the reference is empty and keeps it afterwards. The result can be
    // null during boot, which is why Start tests it before asking for the state.
    MainGameScene* Scene() {
        if (!scene) scene = Engine::FindObjectOfType<MainGameScene>();
        return scene.Get();
    }
    SoundManager* Sound() { return SoundManager::Instance(); }
    // Also false when there is no sound manager or music source, so a test that relies on "not
    // muted" at the start asserts first that both exist.
    bool Muted() { return Sound() && Sound()->BgmSource() && Sound()->BgmSource()->mute(); }
    double Now() const { return Engine::Time::timeAsDouble(); }

    // Steps frames until `done` holds (checked after each frame, with `each` run first), or
    // `seconds` of game time have passed.
    bool StepUntil(const std::function<bool()>& done, float seconds, const std::function<void()>& each = nullptr) {
        // A limit of 10 seconds is about 600 frames. The condition is not looked at before the
        // first step, so even one that already holds costs a frame.
        for (long i = 0; i < static_cast<long>(seconds / kStep); ++i) {
            rt->Step(kStep);
            // Runs before the condition is checked, so an observer also sees the frame on which
            // the wait ends.
            if (each) each();
            if (done()) return true;
        }
        return false;
    }
    // Plays the current stage until its result starts.
    void PlayToResult() {
        // Waits for the play state to end in whatever way, then insists that it ended in the
        // result; on a time-out the message tells what the bot was doing.
        ASSERT_TRUE(StepUntil([&] { return Scene()->State() != State::Main; }, 600)) << bot->Doing();
        ASSERT_EQ(Scene()->State(), State::Result);
    }
    bool InStageMain(int id) {
        // The stage is tested before its model is read, as the state alone does not prove that one
        // is set.
        return Scene()->State() == State::Main && Scene()->Stage() && Scene()->Stage()->Model()->Id() == id;
    }

    std::shared_ptr<AutoplayBot> bot;
    Engine::Ref<MainGameScene> scene;
};

TEST_F(MainGameLoopTest, ResultSeatsThePlayerUnderTheResultCameraWhichStopsFollowingWhenTheGoalSaysSo) {
    Start();
    PlayToResult();
    const GameConfig& config = *GameConfig::Instance();
    CameraManager* cameras = Scene()->cameraManager.Get();
    ASSERT_TRUE(cameras);
    PlayerController* player = Scene()->Player();
    GimmickGoalController* goal = Scene()->Stage()->Goal();
    ASSERT_TRUE(player && goal);

    // On the frame the result starts: the clear is stored, the result camera takes over and
    // follows the player, and the goal's import point is gone.
    EXPECT_EQ(UserSaveData::Load().ClearCount(), 1);
    EXPECT_EQ(cameras->CurrentCamera(), cameras->ResultVirtualCamera());
    EXPECT_EQ(cameras->ResultVirtualCamera()->priority(), 2);
    EXPECT_EQ(cameras->MainVirtualCamera()->priority(), 1);
    EXPECT_EQ(cameras->ResultVirtualCamera()->follow(), player->transform());
    EXPECT_EQ(cameras->ResultVirtualCamera()->lookAt(), player->transform());
    EXPECT_FALSE(goal->ItemImport()->gameObject()->activeSelf());

    // The player sits down; MoveWait later the goal drives off; CameraStopTime after that the
    // camera lets go, the result screen shows when the vehicle is out of the picture (TotalTime
    // after the start of the drive at the latest), and its Next (the bot presses it) leads to the
    // advert state.
    double seated = -1, drives = -1, letGo = -1, shown = -1, advert = -1;
    ResultUI* result = MainGameUiScene::Instance()->Result();
    ASSERT_TRUE(result);
    auto sub = player->Anime()->OnStateEndedAsObservable().Subscribe([&](const Engine::AnimatorStateEvent& e) {
        if (e.stateName == "CarSiting" && seated < 0) seated = Now();
    });
    const Engine::Vector3 parked = goal->transform()->position();
    StepUntil([&] { return Scene()->State() != State::Result; }, 30, [&] {
        if (drives < 0 && goal->transform()->position() != parked) drives = Now();
        if (letGo < 0 && !cameras->ResultVirtualCamera()->follow()) letGo = Now();
        if (shown < 0 && result->IsShown()) shown = Now();
        if (advert < 0 && Scene()->State() != State::Result) advert = Now();
        if (letGo < 0) EXPECT_EQ(cameras->ResultVirtualCamera()->follow(), player->transform());
    });
    sub.Dispose();
    ASSERT_GE(seated, 0) << "the player never sat down";
    ASSERT_GE(drives, 0) << "the goal never drove off";
    ASSERT_GE(letGo, 0) << "the camera never stopped following";
    ASSERT_GE(shown, 0) << "the result screen never showed";
    ASSERT_GE(advert, 0) << "the result never ended";
    // The goal moves from the second frame of its run on.
    const double frame = kStep * 1.5;
    EXPECT_NEAR(drives - seated, config.Result().MoveWait() + kStep, frame);
    EXPECT_NEAR(letGo - drives, config.Gimmick().Goal().CameraStopTime() - kStep, frame);
    // The result screen comes once the vehicle has left the picture, at the latest when its drive is over.
    EXPECT_GT(shown, letGo);
    EXPECT_LE(shown - drives, config.Gimmick().Goal().TotalTime() - kStep + frame);
    EXPECT_GT(advert, shown) << "the result screen waits for Next";
    EXPECT_FALSE(result->IsShown());
}

// Setting up the next stage replaces the stage and the player: the previous ones are destroyed,
// not left running beside the new ones.
TEST_F(MainGameLoopTest, TheNextStageSetupDestroysThePreviousStageAndPlayer) {
    Start();
    Engine::Ref<StageController> firstStage(Scene()->Stage());
    Engine::Ref<PlayerController> firstPlayer(Scene()->Player());
    ASSERT_TRUE(firstStage && firstPlayer);
    PlayToResult();
    ASSERT_TRUE(StepUntil([&] { return InStageMain(2); }, 30));
    rt->Step(kStep);  // destruction takes effect at the end of a frame
    EXPECT_FALSE(firstStage) << "the first stage is still there";
    EXPECT_FALSE(firstPlayer) << "the first player is still there";
    EXPECT_EQ(Engine::FindObjectsOfType<StageController>(true).size(), 1u);
    EXPECT_EQ(Engine::FindObjectsOfType<PlayerController>(true).size(), 1u);
    EXPECT_EQ(Scene()->Player()->transform()->parent(), Scene()->Stage()->PlayerRoot());
}

TEST_F(MainGameLoopTest, NoAdvertFollowsTheFirstStage) {
    Start();
    PlayToResult();
    bool shown = false, muted = false;
    // Both flags latch over the frames up to stage 2, so an advert or a mute lasting a single
    // frame would still be caught.
    ASSERT_TRUE(StepUntil([&] { return InStageMain(2); }, 30, [&] {
        shown = shown || AdNetworkManager::Instance()->IsInterstitialShowing();
        muted = muted || Muted();
    }));
    EXPECT_FALSE(shown);
    EXPECT_FALSE(muted);
}

TEST_F(MainGameLoopTest, AnAdvertAfterALaterStageMutesTheSoundUntilTheBotTapsItClosed) {
    Start(1);
    // Without this the next check would also pass with no sound at all.
    ASSERT_TRUE(Sound() && Sound()->BgmSource());
    EXPECT_FALSE(Muted());
    PlayToResult();
    ASSERT_TRUE(StepUntil([&] { return AdNetworkManager::Instance()->IsInterstitialShowing(); }, 30))
        << "no advert after stage 2";
    EXPECT_EQ(Scene()->State(), State::Ad);
    EXPECT_TRUE(Muted());
    for (auto& source : Sound()->SeSourceList()) EXPECT_TRUE(source->mute());

    const double shown = Now();
    bool mutedWhileShowing = true;
    ASSERT_TRUE(StepUntil([&] { return !AdNetworkManager::Instance()->IsInterstitialShowing(); }, 30, [&] {
        // On the last frame the advert is already gone and the sound may be back, so only frames
        // with the advert showing count.
        if (AdNetworkManager::Instance()->IsInterstitialShowing()) mutedWhileShowing = mutedWhileShowing && Muted();
    }));
    EXPECT_TRUE(mutedWhileShowing);
    const auto closeAfter = AdNetworkConfig::Instance()->LocalSettings().autoCloseSeconds;
    // With a time-out of 10 s the advert would have to close in under 5 s, which the time-out
    // itself could not bring about.
    EXPECT_LT(Now() - shown, closeAfter / 2) << "the bot's tap closed it, not the network's own time-out";
    EXPECT_FALSE(Muted());
    for (auto& source : Sound()->SeSourceList()) EXPECT_FALSE(source->mute());
    EXPECT_TRUE(StepUntil([&] { return InStageMain(3); }, 5));
}

TEST_F(MainGameLoopTest, HiddenAdvertsAreNotShown) {
    // Set before the boot, so the flag holds from the first frame on.
    MainGameModel::IsHideBanner = true;
    Start(1);
    PlayToResult();
    bool shown = false;
    ASSERT_TRUE(StepUntil([&] { return InStageMain(3); }, 30, [&] {
        shown = shown || AdNetworkManager::Instance()->IsInterstitialShowing();
    }));
    EXPECT_FALSE(shown);
    EXPECT_FALSE(Muted());
}

TEST_F(MainGameLoopTest, AnAdvertThatFailsToShowUnmutesAndTheNextStageFollows) {
    ::setenv(AdNetworkConfig::ModeEnvironment, "ShowError", 1);
    Start(1);
    PlayToResult();
    ASSERT_TRUE(AdNetworkManager::Instance()->IsInterstitialValid()) << "the failure is in showing, not in loading";
    // Reaching stage 3 shows that the loop does not stay in the advert state when no advert
    // appears.
    ASSERT_TRUE(StepUntil([&] { return InStageMain(3); }, 30));
    EXPECT_FALSE(Muted());
    for (auto& source : Sound()->SeSourceList()) EXPECT_FALSE(source->mute());
}

TEST_F(MainGameLoopTest, ChangingSceneStopsMusicAndEffectsAtOnce) {
    Start();
    ASSERT_TRUE(Sound());
    Sound()->PlaySE(SEName::Pay, true);
    // A few frames let music and effect start; both are then asserted to be playing, since
    // otherwise the checks after the change would prove nothing.
    rt->StepFrames(3, kStep);
    Engine::AudioSource* bgm = Sound()->BgmSource();
    ASSERT_TRUE(bgm && bgm->isPlaying());
    bool effect = false;
    for (auto& source : Sound()->SeSourceList()) effect = effect || source->isPlaying();
    ASSERT_TRUE(effect);

    SceneLoader::Instance()->ChangeScene(SceneName::Boot, nullptr, nullptr);
    // No frame is stepped after the scene change is requested, so the sound must have stopped
    // within the call itself.
    EXPECT_FALSE(bgm->isPlaying());
    for (auto& source : Sound()->SeSourceList()) EXPECT_FALSE(source->isPlaying());
}

}  // namespace
