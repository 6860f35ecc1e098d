#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "game/flow/GameManager.h"
#include "game/flow/MainGameModel.h"
#include "game/data/MasterDataManager.h"
#include "game/data/UserSaveData.h"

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
    manager->GetUserSaveData()->SetClearCount(rows + 5);
    auto* model = MainGameModel::Instance();
    model->StartGame();
    EXPECT_EQ(model->Stage()->Id(), rows + 6);
    EXPECT_FALSE(model->Stage()->Gimmicks().empty()) << "the last row is played again";
    model->EndGame();
    EXPECT_EQ(UserSaveData::Load().ClearCount(), rows + 6);
}
