// Plays the real game headless with the autoplay bot steering the one finger, from a fresh save
// through all ten stages of the table, and checks that every clear is stored and the stage after
// the table is set up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/input/InputEvents.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/RectTransformUtility.h"
#include "tarn/game/GameSetup.h"
#include "tarn/game/bot/AutoplayBot.h"
#include "tarn/game/data/UserSaveData.h"
#include "tarn/game/flow/MainGameScene.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/ui/MainGameUiScene.h"
#include "tarn/game/ui/ResultUI.h"

using namespace Tarn;

namespace {

constexpr float kStep = 1.f / 60.f;

class AutoplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = std::filesystem::temp_directory_path() / ("tarn-autoplay-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        Engine::RuntimeOptions o;
        o.contentPath = std::string(TARN_SOURCE_DIR) + "/content";
        o.dataPath = dataDir.string();
        rt = std::make_unique<Engine::Runtime>(o);
        InstallGame(*rt);
        ASSERT_TRUE(rt->StartFirstScene("Boot"));
    }
    void TearDown() override {
        rt.reset();
        std::filesystem::remove_all(dataDir);
    }

    // Steps until the bot ends, or gives up after `seconds` of game time.
    void Play(AutoplayBot& bot, float seconds) {
        for (long frame = 0; frame < static_cast<long>(seconds / kStep) && bot.outcome() == AutoplayBot::Outcome::Playing;
             ++frame)
            rt->Step(kStep);
    }

    std::filesystem::path dataDir;
    std::unique_ptr<Engine::Runtime> rt;
};

TEST_F(AutoplayTest, AFreshPlayerClearsAllTenStagesAndTheEleventhIsSetUp) {
    AutoplaySettings settings;
    settings.stages = 10;
    auto bot = std::make_shared<AutoplayBot>(settings);
    std::vector<int> storedAtClear;
    bot->stageCleared().Add([&](const AutoplayStageReport&) { storedAtClear.push_back(UserSaveData::Load().ClearCount()); });
    Engine::Input::AddSource(bot);

    // Far more game time than ten stages take; a stall ends the run much earlier.
    Play(*bot, 3600.f);
    ASSERT_NE(bot->outcome(), AutoplayBot::Outcome::Stalled) << bot->diagnostic();
    ASSERT_EQ(bot->outcome(), AutoplayBot::Outcome::Finished) << "after an hour of game time the bot was " << bot->Doing();

    ASSERT_EQ(bot->reports().size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const AutoplayStageReport& r = bot->reports()[i];
        SCOPED_TRACE(FormatAutoplayStage(r));
        EXPECT_EQ(r.stage, i + 1);
        EXPECT_GT(r.seconds, 0);
        EXPECT_GE(r.upgrades, 1) << "money installation 1 is built on every stage";
        // The clear is stored when the result starts, before the bot sees the stage end.
        EXPECT_EQ(storedAtClear[i], i + 1);
    }
    EXPECT_GT(bot->reports()[4].gold, 0) << "stage 5 is the first that wants gold";

    // Nobody plays any more; a tap on the result screen's Next, the advert passes and the
    // eleventh stage is set up.
    auto* scene = Engine::FindObjectOfType<MainGameScene>();
    ASSERT_TRUE(scene);
    bool tapped = false;
    for (int i = 0; i < 60 * 60 && !(scene->State() == MainGameScene::GameState::Main && scene->Stage() &&
                                      scene->Stage()->Model()->Id() == 11);
         ++i) {
        ResultUI* result = MainGameUiScene::Instance()->Result();
        if (!tapped && result && result->IsShown()) {
            std::array<Engine::Vector3, 4> corners;
            result->NextButton()->GetComponent<Engine::RectTransform>()->GetWorldCorners(corners);
            Engine::Vector2 at = Engine::RectTransformUtility::WorldToScreenPoint(
                MainGameUiScene::Instance()->UiCamera(), (corners[0] + corners[2]) * 0.5f);
            Engine::Input::Submit(Engine::InputEvents::TouchDown(7, at));
            rt->Step(kStep);
            Engine::Input::Submit(Engine::InputEvents::TouchUp(7, at));
            tapped = true;
        }
        rt->Step(kStep);
    }
    EXPECT_TRUE(tapped) << "the result screen waits for Next";
    ASSERT_TRUE(scene->Stage());
    EXPECT_EQ(scene->Stage()->Model()->Id(), 11);
    EXPECT_EQ(scene->State(), MainGameScene::GameState::Main);
    EXPECT_EQ(UserSaveData::Load().ClearCount(), 10);
}

}  // namespace
