#pragma once
#include <cstdint>
#include <memory>

#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"

namespace Tarn {

// A built gimmick that makes one item per production interval and drops it onto its own pile,
// from which the player collects it.
class GimmickProduceController : public GimmickControllerBase {
public:
    ItemStockController* ItemStock() const override { return itemStock.Get(); }
    void Initialize(std::shared_ptr<GimmickModel> model) override;

    Engine::Transform* ItemPopPoint() const { return itemPopPoint.Get(); }
    // Seconds gathered since the last production tick.
    float Time() const { return time; }

    void SetItemStock(ItemStockController* value) { itemStock = value; }
    void SetItemPopPoint(Engine::Transform* value) { itemPopPoint = value; }

    template <class V>
    void VisitFields(V& v) {
        GimmickControllerBase::VisitFields(v);
        v("itemStock", itemStock);
        v("itemPopPoint", itemPopPoint);
    }

private:
    void Tick();
    ItemController* CreateItem(std::int32_t type);

    Engine::Ref<ItemStockController> itemStock;
    Engine::Ref<Engine::Transform> itemPopPoint;
    float time = 0;
};

}  // namespace Tarn
