#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/task/Task.h"
#include "tarn/game/flow/BaseScene.h"
#include "tarn/game/stage/CameraManager.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/level/StageController.h"

namespace Tarn {

class GimmickGoalController;

// The main game scene: builds a stage and the player, lets the player play until the goal levels
// up, plays the result, may show an interstitial, and builds the next stage, for as long as the
// scene exists.
class MainGameScene : public BaseScene {
public:
    enum class GameState : int { StageSetup = 0, Main = 1, Result = 2, Ad = 3 };

    void Initialize(Callback callBackOnLoaded) override;

    // Configured fields.
    Engine::Ref<Engine::Camera> mainCamera;
    std::shared_ptr<Engine::Template> playerTemplate;
    std::shared_ptr<Engine::Template> stageTemplate;
    Engine::Ref<CameraManager> cameraManager;

    template <class V>
    void VisitFields(V& v) {
        v("mainCamera", mainCamera);
        v("playerTemplate", playerTemplate);
        v("stageTemplate", stageTemplate);
        v("cameraManager", cameraManager);
    }

    // The corners of the box around everything the goal's vehicle carries away: the vehicle, its
    // load and whoever rides on it.
    static std::vector<Engine::Vector3> VehiclePoints(const GimmickGoalController& goal);
    // The same points added to `out`.
    static void VehiclePoints(const GimmickGoalController& goal, std::vector<Engine::Vector3>& out);
    // What a stage's opening look shows: the goal and the first installation to build.
    static std::vector<Engine::Vector3> IntroPoints(const StageController& stage);
    // The ground the player may walk on in `stage`: its plot, less the solid bodies on it.
    static std::shared_ptr<const WalkArea> WalkAreaOf(const StageController& stage);

    GameState State() const { return state; }
    PlayerController* Player() const { return player.Get(); }
    StageController* Stage() const { return stage.Get(); }

private:
    Engine::Task<> Load(Callback onCompleted);
    void ChangeState(GameState next);
    void FrameStage();
    void FrameVehicle(GimmickGoalController* goal);
    void RideAlong(GimmickGoalController* goal);
    void PlayStageSetup(Callback onCompleted);
    void PlayMain(Callback onCompleted);
    void PlayResult(Callback onCompleted);
    void PlayAd(Callback onCompleted);

    Engine::Ref<PlayerController> player;
    Engine::Ref<StageController> stage;
    Engine::CompositeDisposable stateDisposable;
    GameState state = GameState::StageSetup;
};

}  // namespace Tarn
