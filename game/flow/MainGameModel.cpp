#include "game/flow/MainGameModel.h"

#include "engine/core/Log.h"
#include "game/flow/GameManager.h"
#include "game/data/UserSaveData.h"

namespace Tarn {

void MainGameModel::StartGame() {
    UserSaveData* save = GameManager::Instance()->GetUserSaveData();
    std::int32_t clears = save ? save->ClearCount() : 0;
    player = std::make_shared<PlayerModel>();
    stage = std::make_shared<StageModel>(clears + 1);
}

void MainGameModel::EndGame() {
    UserSaveData* save = GameManager::Instance()->GetUserSaveData();
    if (!save) {
        Engine::Log::Error("MainGameModel.EndGame: there is no user save record");
        return;
    }
    save->SetClearCount(save->ClearCount() + 1);
    save->Save();
}

}  // namespace Tarn
