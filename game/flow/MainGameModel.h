#pragma once
#include <memory>

#include "tarn/framework/core/SingletonClass.h"
#include "tarn/game/stage/PlayerModel.h"
#include "tarn/game/level/StageModel.h"

namespace Tarn {

// The run's current player and stage models; advances the saved clear count.
class MainGameModel : public QV::SingletonClass<MainGameModel> {
public:
    // Set by the debug option that hides adverts; then no interstitial is shown.
    static inline bool IsHideBanner = false;

    const std::shared_ptr<PlayerModel>& Player() const { return player; }
    const std::shared_ptr<StageModel>& Stage() const { return stage; }

    void Initialize() {}
    // New models for the next stage: its number is the saved clear count + 1.
    void StartGame();
    // Counts the current stage as cleared and saves at once.
    void EndGame();
    // The first build ends the first-minute hints for good (saved at once).
    void EndTutorial();

private:
    // In debug mode, one popup per run the first time a clear could not be saved.
    void ShowSaveFailureOnce();
    friend class QV::SingletonClass<MainGameModel>;
    MainGameModel() = default;

    std::shared_ptr<PlayerModel> player;
    std::shared_ptr<StageModel> stage;
    // The model lives as long as its runtime, so this is once per run.
    bool saveFailureShown = false;
};

}  // namespace Tarn
