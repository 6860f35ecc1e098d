#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"

namespace Tarn {

// The stage's goal, a vehicle. It shows what has been handed over as small piles beside it and,
// once the stage is cleared, starts its engine and drives off with rising speed.
class GimmickGoalController : public GimmickControllerBase {
public:
    static constexpr const char* StartTrigger = "StartTrigger";
    // Piles sit this far apart along the vehicle, centred on it.
    static constexpr float PileSpacing = 0.75f;

    void Initialize(std::shared_ptr<GimmickModel> model) override;

    // The seat the player is attached to during the result.
    Engine::Transform* CarRoot() const { return carRoot.Get(); }
    void HideItemImport();
    // Engine sound, effect, the animator's start trigger and the drive towards resultMoveTarget;
    // onStopCamera after GoalConfig.CameraStopTime seconds, onCompleted after TotalTime seconds.
    void PlayResultAnimation(std::function<void()> onStopCamera, std::function<void()> onCompleted);

    Engine::Animator* Anime() const { return anime.Get(); }
    const std::vector<Engine::Ref<ItemStockController>>& ItemStocks() const { return itemStocks; }
    Engine::Transform* ResultMoveTarget() const { return resultMoveTarget.Get(); }
    Engine::GameObject* ResultEffect() const { return resultEffect.Get(); }

    void SetAnime(Engine::Animator* value) { anime = value; }
    void SetItemStocks(std::vector<Engine::Ref<ItemStockController>> value) { itemStocks = std::move(value); }
    void SetCarRoot(Engine::Transform* value) { carRoot = value; }
    void SetResultMoveTarget(Engine::Transform* value) { resultMoveTarget = value; }
    void SetResultEffect(Engine::GameObject* value) { resultEffect = value; }

    template <class V>
    void VisitFields(V& v) {
        GimmickControllerBase::VisitFields(v);
        v("anime", anime);
        v("itemStocks", itemStocks);
        v("carRoot", carRoot);
        v("resultMoveTarget", resultMoveTarget);
        v("resultEffect", resultEffect);
    }

private:
    Engine::Ref<Engine::Animator> anime;
    std::vector<Engine::Ref<ItemStockController>> itemStocks;
    Engine::Ref<Engine::Transform> carRoot;
    Engine::Ref<Engine::Transform> resultMoveTarget;
    Engine::Ref<Engine::GameObject> resultEffect;
};

}  // namespace Tarn
