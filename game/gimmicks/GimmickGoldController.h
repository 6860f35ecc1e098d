#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/gimmicks/GimmickGoldPositionSetting.h"
#include "tarn/game/stage/ItemStockModel.h"

namespace Tarn {

class GoldWorkerController;
class HelicopterController;
class ItemImportController;
class ItemStockController;

enum class GimmickGoldState : std::int32_t {
    Locked = 0,
    Idle = 1,
    Helicopter = 2,
};

// The gold mine. Built, it hires a worker per level and takes bills as energy at its own import
// point; a full energy import sends the helicopter with as many gold pieces as the level needs
// bills, and the workers carry them to the gold pile, where the player collects them.
class GimmickGoldController : public GimmickControllerBase {
public:
    // Seconds between the starts of the workers called by one drop, in hiring order.
    static constexpr float WorkerStartInterval = 1.5f;

    GimmickGoldController();

    ItemStockController* ItemStock() const override { return itemStock.Get(); }
    ItemImportController* EnergyItemImport() const { return energyItemImport.Get(); }
    void Initialize(std::shared_ptr<GimmickModel> model) override;

    void ChangeState(GimmickGoldState state);
    void CreateWorker();

    HelicopterController* Helicopter() const { return helicopter.Get(); }
    ItemStockController* DropItemStock() const { return dropItemStock.Get(); }
    Engine::Transform* DropPoint() const { return dropPoint.Get(); }
    const std::shared_ptr<ItemStockModel>& DropItemStockModel() const { return dropItemStockModel; }
    std::vector<GoldWorkerController*> WorkerList() const;

    template <class V>
    void VisitFields(V& v) {
        GimmickControllerBase::VisitFields(v);
        v("itemStock", itemStock);
        v("helicopter", helicopter);
        v("workerTemplate", workerTemplate);
        v("energyItemImport", energyItemImport);
        v("dropItemStock", dropItemStock);
        v("dropPoint", dropPoint);
        v("workerWaitPoints", workerWaitPoints);
        v("workerPositionSetting", workerPositionSetting);
    }

protected:
    void OnDestroy() override;

private:
    void PlayIdle(std::function<void()> onNext);
    void PlayHelicopter(std::function<void()> onNext);
    void CallWorkers();

    Engine::Ref<ItemStockController> itemStock;
    Engine::Ref<HelicopterController> helicopter;
    std::shared_ptr<Engine::Template> workerTemplate;
    Engine::Ref<ItemImportController> energyItemImport;
    Engine::Ref<ItemStockController> dropItemStock;
    Engine::Ref<Engine::Transform> dropPoint;
    std::vector<Engine::Ref<Engine::Transform>> workerWaitPoints;
    GimmickGoldPositionSetting workerPositionSetting;

    Engine::CompositeDisposable stateDisposable;
    std::shared_ptr<ItemStockModel> dropItemStockModel;
    std::vector<Engine::Ref<GoldWorkerController>> workerList;
};

}  // namespace Tarn
