/*
 * Follows stage progress from the saved clear count to the stage that is played and back.
 * StartGame builds the stage numbered one above the count; EndGame raises the count and saves it.
 * The tests start the Sandbox scene before they use the model, and read the count back through
 * UserSaveData::Load to see what was really stored.
 */
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "tarn/game/flow/GameManager.h"
#include "tarn/game/flow/MainGameModel.h"
#include "tarn/game/data/MasterDataManager.h"
#include "tarn/game/data/UserSaveData.h"
#include "tarn/game/ui/PopupManager.h"
#include "tarn/framework/core/BasicConfig.h"

using namespace Tarn;

class MainGameModelTest : public FlowFixture {};

TEST_F(MainGameModelTest, StageNumberFollowsTheSavedClearCountAndEachClearIsStoredAtOnce) {
    rt->StartFirstScene("Sandbox");
    auto* model = MainGameModel::Instance();
    model->StartGame();
    EXPECT_EQ(model->Stage()->Id(), 1) << "a first start plays stage 1";
    auto firstPlayer = model->Player();
    model->EndGame();
    EXPECT_EQ(UserSaveData::Load().ClearCount(), 1) << "the clear is stored, not only kept in memory";
    model->StartGame();
    EXPECT_EQ(model->Stage()->Id(), 2);
    EXPECT_NE(model->Player(), firstPlayer) << "every stage starts with a new player model";
}

TEST_F(MainGameModelTest, BeyondTheLastTableRowTheNumberKeepsRising) {
    rt->StartFirstScene("Sandbox");
    auto* manager = GameManager::Instance();
    int rows = static_cast<int>(MasterDataManager::Instance()->Stage()->param.size());
    ASSERT_GT(rows, 0);
    // The stage number is not capped at the table's size: with 10 rows, 15 clears start stage 16,
    // and ending it stores 16.
    manager->GetUserSaveData()->SetClearCount(rows + 5);
    auto* model = MainGameModel::Instance();
    model->StartGame();
    EXPECT_EQ(model->Stage()->Id(), rows + 6);
    EXPECT_FALSE(model->Stage()->Gimmicks().empty()) << "the last row is played again";
    model->EndGame();
    EXPECT_EQ(UserSaveData::Load().ClearCount(), rows + 6);
}

// With key material that cannot be used every clear fails to save: the log says so every time
// and, in debug mode, the screen says so once.
TEST_F(MainGameModelTest, ClearsThatCannotBeSavedAreReported) {
    for (bool debugMode : {true, false}) {
        SCOPED_TRACE(debugMode ? "debug mode" : "release");
        // Works on a copy, so the shared config object is not altered, and installs it before the
        // scene starts.
        auto config = std::make_shared<QV::BasicConfig>(*QV::BasicConfig::Instance());
        config->SetEncryptHashKey("too-short");
        config->SetIsDebugMode(debugMode);
        QV::BasicConfig::SetInstance(config);
        rt->StartFirstScene("Sandbox");
        auto* model = MainGameModel::Instance();
        model->StartGame();
        // Lines from the first pass may still be in the log, so only the growth counts.
        const std::size_t before = CountEngineLog("Save Error: Tarn.UserSaveData");
        for (int i = 0; i < 3; ++i) model->EndGame();
        EXPECT_EQ(CountEngineLog("Save Error: Tarn.UserSaveData"), before + 3) << "an error line for every failed save";
        auto* popups = PopupManager::Instance();
        ASSERT_NE(popups, nullptr);
        EXPECT_EQ(popups->PopupHolder()->childCount(), debugMode ? 1 : 0) << "shown once, in debug mode only";
        // Destruction takes effect at the end of a frame; without this step the release pass could
        // still count the debug pass's popup.
        popups->DeleteAll();
        rt->Step(1 / 60.f);
    }
    // Keeps the unusable key out of later tests in this process.
    QV::BasicConfig::SetInstance(nullptr);
}
