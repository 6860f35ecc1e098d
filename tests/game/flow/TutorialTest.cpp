// The first minute of a fresh game: the hand with "drag to move" until the first move, then what to
// do next, until the first build; the save record keeps that the hints are done with.
#include <gtest/gtest.h>

#include "tarn/engine/ui/Text.h"
#include "tarn/game/bot/AutoplayBot.h"
#include "tarn/game/data/UserSaveData.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/gimmicks/GimmickModel.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/ui/MainGameUiScene.h"
#include "tarn/game/ui/MainUI.h"
#include "tarn/game/ui/TutorialGuide.h"
#include "GameRun.h"

using namespace Tarn;

namespace {

TutorialGuide* Tutorial() { return MainGameUiScene::Instance()->Main()->Tutorial(); }

bool AnyBuilt(const StageController& stage) {
    for (GimmickControllerBase* g : stage.Gimmicks())
        if (g->Model() && g->Model()->Type() != GimmickType::Goal && g->Model()->Level() > 0) return true;
    return false;
}

}  // namespace

TEST(TutorialTest, AFreshGameGuidesTheFirstMinuteOnceAndForAll) {
    GameRun run({720, 1280}, 0, "tutorial", false);
    ASSERT_TRUE(run.Boot());
    MainGameScene* scene = run.UntilPlaying();
    ASSERT_TRUE(scene);
    run.Step(2);
    ASSERT_TRUE(Tutorial());
    EXPECT_EQ(Tutorial()->CurrentStep(), TutorialGuide::Step::Move);
    EXPECT_TRUE(Tutorial()->IsHandShown());
    EXPECT_EQ(Tutorial()->HandText()->text(), "drag to move");
    run.Shoot("tutorial-hand");
    run.Step(30);
    EXPECT_TRUE(Tutorial()->IsHandShown()) << "the hand waits for the first move";

    // The first drag ends the hand; the next hint is the pile.
    const Engine::Vector2 at{360, 400};
    Engine::Input::Submit(Engine::InputEvents::TouchDown(2, at));
    run.Step();
    for (int i = 1; i <= 10; ++i) {
        Engine::Input::Submit(Engine::InputEvents::TouchMove(2, at + Engine::Vector2(8.f * i, 0)));
        run.Step();
    }
    Engine::Input::Submit(Engine::InputEvents::TouchUp(2, at + Engine::Vector2(80, 0)));
    run.Step(2);
    EXPECT_FALSE(Tutorial()->IsHandShown());
    EXPECT_EQ(Tutorial()->CurrentStep(), TutorialGuide::Step::Pile);
    EXPECT_EQ(Tutorial()->HintText()->text(), TutorialGuide::PileText);

    // Played on until the first build: carrying, the hint is the build; built, the hints end and
    // the record keeps it.
    AutoplaySettings settings;
    settings.stages = 1;
    auto bot = std::make_shared<AutoplayBot>(settings);
    Engine::Input::AddSource(bot);
    bool sawBuildHint = false;
    for (int i = 0; i < 60 * 120 && !AnyBuilt(*scene->Stage()); ++i) {
        run.Step();
        sawBuildHint = sawBuildHint || Tutorial()->CurrentStep() == TutorialGuide::Step::Build;
    }
    Engine::Input::RemoveSource(bot);
    ASSERT_TRUE(AnyBuilt(*scene->Stage()));
    EXPECT_TRUE(sawBuildHint);
    run.Step(2);
    EXPECT_EQ(Tutorial()->CurrentStep(), TutorialGuide::Step::Off);
    EXPECT_TRUE(UserSaveData::Load().IsTutorialEnd()) << "stored with the first build";
    EXPECT_EQ(UserSaveData::Load().ClearCount(), 0);

    // A new start on stage 1 shows no hints.
    run.Restart();
    ASSERT_TRUE(run.Boot());
    scene = run.UntilPlaying();
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->Stage()->Model()->Id(), 1);
    run.Step(30);
    EXPECT_EQ(Tutorial()->CurrentStep(), TutorialGuide::Step::Off);
    EXPECT_FALSE(Tutorial()->IsHandShown());
}

// A record from before the hints existed reads as not done with them; past stage 1 they stay away.
TEST(TutorialTest, AnOlderSaveSeesTheHintsOnlyOnStageOne) {
    GameRun run({720, 1280}, 4, "tutorial-old", false);
    ASSERT_FALSE(UserSaveData::Load().IsTutorialEnd());
    ASSERT_TRUE(run.Boot());
    MainGameScene* scene = run.UntilPlaying();
    ASSERT_TRUE(scene);
    run.Step(30);
    EXPECT_EQ(Tutorial()->CurrentStep(), TutorialGuide::Step::Off);
}
