/*
 * Ties each stage to the saved clear count: starting reads the count to number the stage, ending
 * raises it, so the next start moves on by one. With 4 clears saved, stage 5 is played, ending it
 * stores 5, and the next start makes stage 6.
 */
#include "tarn/game/flow/MainGameModel.h"

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/ui/OkPopup.h"
#include "tarn/game/ui/PopupManager.h"
#include "tarn/game/flow/GameManager.h"
#include "tarn/game/data/GameModel.h"
#include "tarn/game/data/UserSaveData.h"

namespace Tarn {

// Without a save record this starts stage 1 with the tutorial still open.
void MainGameModel::StartGame() {
    UserSaveData* save = GameManager::Instance()->GetUserSaveData();
    std::int32_t clears = save ? save->ClearCount() : 0;
    GameModel::IsTutorialEnd = save && save->IsTutorialEnd();
    player = std::make_shared<PlayerModel>();
    stage = std::make_shared<StageModel>(clears + 1);
}

void MainGameModel::EndGame() {
    UserSaveData* save = GameManager::Instance()->GetUserSaveData();
    if (!save) {
        Engine::Log::Error("MainGameModel.EndGame: there is no user save record");
        return;
    }
    // The raised count stays in memory even if saving fails, so play still advances. Call this
    // once per clear, as each call adds one.
    save->SetClearCount(save->ClearCount() + 1);
    // Save() has written the reason to the log at error level; the player would not know.
    if (!save->Save()) ShowSaveFailureOnce();
}

void MainGameModel::EndTutorial() {
    if (GameModel::IsTutorialEnd) return;
    // Set before the record is looked up, so later calls return at the first line and do not save
    // again.
    GameModel::IsTutorialEnd = true;
    UserSaveData* save = GameManager::Instance()->GetUserSaveData();
    if (!save) return;
    save->SetTutorialEnd(true);
    if (!save->Save()) ShowSaveFailureOnce();
}

void MainGameModel::ShowSaveFailureOnce() {
    const QV::BasicConfig* basic = QV::BasicConfig::Instance();
    if (saveFailureShown || !basic || !basic->IsDebugMode()) return;
    PopupManager* popups = PopupManager::Instance();
    Tarn::OkPopup* popup = popups ? popups->OkPopup() : nullptr;
    if (!popup) return;
    // Set only once a popup is at hand; a failure that found none leaves the message for the next
    // one.
    saveFailureShown = true;
    popup->Init("The progress could not be saved: clears of this run will be lost. See the log (Save Error).");
}

}  // namespace Tarn
