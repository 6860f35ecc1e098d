// The stage progress at the top and the result screen after a clear, played by the autoplay bot
// through the touch input on the real game.
#include <gtest/gtest.h>

#include "tarn/engine/ui/Button.h"
#include "tarn/game/gimmicks/GimmickGoalController.h"
#include "tarn/game/services/AdsCanvasPresenter.h"
#include "tarn/game/stage/ItemImportModel.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/ui/MainGameUiScene.h"
#include "tarn/game/ui/MainUI.h"
#include "tarn/game/ui/PlayerItemListItem.h"
#include "tarn/game/ui/ProgressUI.h"
#include "tarn/game/ui/ResultUI.h"
#include "tarn/tests/game/flow/StageBot.h"

using namespace Tarn;

namespace {

// Adds up the quantities of the goal's items as they stand now, so it can be called again during
// play to follow the payments.
int Delivered(StageController& stage) {
    int n = 0;
    for (const auto& item : stage.Goal()->Model()->ItemImport()->Items()) n += item->Quantity();
    return n;
}

// Gives "" when the title or its text is absent, so the comparison in the test fails with a
// readable message instead of a crash.
std::string Heading(const ProgressUI& progress) {
    auto* title = progress.transform()->Find("Title");
    auto* text = title ? title->gameObject()->GetComponent<Engine::UI::Text>() : nullptr;
    return text ? text->text() : "";
}

// Null stands for no advert on screen: the overlay is missing, is inactive, or has no button named
// "Close". The tests use it both to prove that no advert shows and to get the button.
Engine::UI::Button* AdvertClose(Engine::Runtime& rt) {
    Engine::GameObject* overlay = rt.Find(AdsCanvasPresenter::ObjectName);
    if (!overlay || !overlay->activeInHierarchy()) return nullptr;
    for (auto* b : overlay->GetComponentsInChildren<Engine::UI::Button>())
        if (b->gameObject()->Name() == "Close") return b;
    return nullptr;
}

}  // namespace

// The bar reads the stage number and fills with every payment into the goal; when the goal is
// full the result screen shows and waits for Next, which leads to the next stage.
TEST(ResultScreenTest, ProgressMovesOnPaymentAndNextLeadsToTheNextStage) {
    for (const GameRun::Screen& shape : {GameRun::Screen{720, 1280}, GameRun::Screen{1280, 720}}) {
        SCOPED_TRACE(shape.Name());
        // Drawn only for the pictures: the bot plays a whole stage.
        GameRun run(shape, 0, "result" + shape.Name(), false);
        // Set by BootToStage, and not to be read before that call has succeeded.
        MainGameScene* scene;
        ASSERT_TRUE(BootToStage(run, scene));
        StageController* stage = scene->Stage();
        ProgressUI* progress = MainGameUiScene::Instance()->Main()->Progress();
        ASSERT_TRUE(progress);
        run.Step();
        EXPECT_TRUE(progress->gameObject()->activeInHierarchy());
        EXPECT_EQ(Heading(*progress), "Stage 1");
        // The bar does not start at zero: the part outside BarRange is filled from the beginning.
        // With a BarRange of 0.8 an unpaid stage would show 0.2.
        EXPECT_NEAR(progress->FillAmount(), 1 - progress->BarRange(), 1e-4f);

        // Nothing more is called on the bot in this test: it plays for as long as it exists, so it
        // is created after the stage has booted and has to stay in scope through the loop.
        StageBot bot;
        ResultUI* result = MainGameUiScene::Instance()->Result();
        ASSERT_TRUE(result);
        bool shotPaying = false;
        float lastFill = progress->FillAmount();
        int rises = 0;
        // At most 18000 steps, five minutes of play at 60 frames a second; the assert after the
        // loop tells a timeout from a clear.
        for (int i = 0; i < 60 * 300 && !result->IsShown(); ++i) {
            run.Step();
            // Frames outside the Main state are left out, so the bar is compared with its last
            // value during play.
            if (scene->State() != MainGameScene::GameState::Main) continue;
            const int delivered = Delivered(*stage);
            const float fill = progress->FillAmount();
            // The small margin absorbs float noise in both directions. From 0.5, a fill of 0.50002
            // counts as a rise and 0.499995 still passes as not going back.
            if (fill > lastFill + 1e-5f) ++rises;
            EXPECT_GE(fill + 1e-5f, lastFill) << "the bar never goes back";
            lastFill = fill;
            // Compares with >= because one frame may deliver several items and step over 12; the
            // flag keeps it to one picture.
            if (!shotPaying && delivered >= 12) {
                shotPaying = true;
                run.Shoot("stage1-paying");
            }
        }
        ASSERT_TRUE(result->IsShown()) << "no result screen after the goal was full";
        // More than ten separate rises rule out a bar that jumps to full in a few leaps at the
        // end.
        EXPECT_GT(rises, 10) << "the bar moves with the payments";
        EXPECT_EQ(result->TitleText()->text(), "Stage 1 clear!");
        EXPECT_EQ(result->ItemRoot()->childCount(), 1) << "the bills the goal received";
        run.Step(40);  // the panel has popped in
        run.Shoot("stage1-result");

        // The screen waits for Next; nothing moves on by itself.
        run.Step(120);
        EXPECT_EQ(scene->State(), MainGameScene::GameState::Result);
        ASSERT_TRUE(result->NextButton());
        run.Tap(*result->NextButton());
        EXPECT_FALSE(result->IsShown());
        ASSERT_TRUE(run.UntilPlaying(60));
        // Asks the scene again, because `stage` was taken before the change and stands for the
        // stage that was cleared.
        EXPECT_EQ(scene->Stage()->Model()->Id(), 2);
        run.Step();
        // The same ProgressUI is read as before, so it has to follow the new stage: new heading,
        // and the fill back at its starting value.
        EXPECT_EQ(Heading(*progress), "Stage 2");
        EXPECT_NEAR(progress->FillAmount(), 1 - progress->BarRange(), 1e-4f);
    }
}

// From the second stage on the advert comes after Next, not before it.
TEST(ResultScreenTest, TheAdvertFollowsNext) {
    // The 1 starts the game one stage further on, as the check for stage 2 below confirms; the
    // runs with 0 begin at stage 1.
    GameRun run({720, 1280}, 1, "advert", false);
    MainGameScene* scene;
    ASSERT_TRUE(BootToStage(run, scene));
    ASSERT_EQ(scene->Stage()->Model()->Id(), 2);
    StageBot bot;
    ResultUI* result = MainGameUiScene::Instance()->Result();
    for (int i = 0; i < 60 * 400 && !result->IsShown(); ++i) run.Step();
    ASSERT_TRUE(result->IsShown());
    run.Step(120);
    EXPECT_EQ(AdvertClose(*run.rt), nullptr) << "no advert while the result is shown";
    run.Tap(*result->NextButton());
    run.Step();
    EXPECT_EQ(scene->State(), MainGameScene::GameState::Ad);
    Engine::UI::Button* close = AdvertClose(*run.rt);
    ASSERT_TRUE(close) << "the advert shows after Next";
    // Calls the button's handler directly, without a touch, so this test does not depend on where
    // the button is drawn.
    close->onClick().Invoke();
    ASSERT_TRUE(run.UntilPlaying(60));
    EXPECT_EQ(scene->Stage()->Model()->Id(), 3);
}

// The result screen celebrates: confetti bursts, "Stage N clear!" swells in, the delivered counts
// roll up to what the goal took, and Next can be pressed within a second.
TEST(ResultScreenTest, TheClearCelebratesAndOffersNextWithinASecond) {
    for (const GameRun::Screen& shape : {GameRun::Screen{720, 1280}, GameRun::Screen{1080, 2340, 96, 60}, GameRun::Screen{1280, 720}}) {
        SCOPED_TRACE(shape.Name());
        GameRun run(shape, 0, "celebrate" + shape.Name(), false);
        MainGameScene* scene;
        ASSERT_TRUE(BootToStage(run, scene));
        StageBot bot;
        ResultUI* result = MainGameUiScene::Instance()->Result();
        ASSERT_TRUE(result);
        int wanted = 0;
        for (int i = 0; i < 60 * 300 && !result->IsShown(); ++i) run.Step();
        bot.Stop();
        ASSERT_TRUE(result->IsShown());
        // Sums what the items can take at most, not what was counted in, which gives the roll-up a
        // target that does not come from the screen.
        for (const auto& item : scene->Stage()->Goal()->Model()->ItemImport()->Items()) wanted += item->Max();
        ASSERT_GT(wanted, 0);

        // Reads the numbers back from the labels, so it measures what a player sees at this frame.
        // Entries without a count label add nothing; a label that is not a number makes stoi
        // throw.
        auto shownTotal = [&] {
            int sum = 0;
            for (auto* entry : result->ItemRoot()->gameObject()->GetComponentsInChildren<PlayerItemListItem>())
                if (entry->Count()) sum += std::stoi(entry->Count()->text());
            return sum;
        };
        // Counts the active pieces, so a piece that is switched off but kept as a child no longer
        // counts.
        auto confetti = [&] {
            int n = 0;
            for (int i = 0; i < result->ConfettiRoot()->childCount(); ++i)
                n += result->ConfettiRoot()->GetChild(i)->gameObject()->activeInHierarchy();
            return n;
        };
        run.Step();
        // These three checks need the first frame after the loop: a few steps later the title may
        // have grown and the counts may have risen.
        EXPECT_LT(result->TitleText()->transform()->localScale().x, 0.9f) << "the title swells in";
        EXPECT_LT(shownTotal(), wanted) << "the count starts low and rolls up";
        EXPECT_GE(confetti(), ResultUI::ConfettiCount / 2);
        // Stays -1 until Next is both visible and interactable. The button is looked at before
        // stepping, so one that is ready after 20 steps gives 20, and 60 tries cover one second at
        // 60 frames a second.
        int nextAt = -1;
        for (int i = 0; i < 60 && nextAt < 0; ++i) {
            Engine::UI::Button* next = result->NextButton();
            if (next && next->gameObject()->activeInHierarchy() && next->IsInteractable()) nextAt = i;
            if (nextAt < 0) run.Step();
        }
        EXPECT_GE(nextAt, 0) << "Next within a second";
        run.Step(20);
        run.Shoot("celebration");
        run.Step(60);
        EXPECT_NEAR(result->TitleText()->transform()->localScale().x, 1.f, 1e-4f);
        // By now at least 80 further steps have passed since Next became ready, so the title and
        // the counts are checked at rest.
        EXPECT_EQ(shownTotal(), wanted) << "the count ends at what was delivered";
        run.Step(120);
        EXPECT_EQ(confetti(), 0) << "the confetti is gone";
        EXPECT_TRUE(result->IsShown()) << "and the screen waits for Next";
    }
}
