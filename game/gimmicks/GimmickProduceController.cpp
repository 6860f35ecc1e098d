/*
 * Turns elapsed time into items on a pile. While the model's level is above 0, a per-frame
 * subscription calls Tick, which gathers delta time and, once past the interval, has CreateItem
 * build one item and offers it to the pile. Tick reads the model unchecked, so it relies on the
 * check made by that subscription.
 */
#include "tarn/game/gimmicks/GimmickProduceController.h"

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/stage/ItemController.h"
#include "tarn/game/stage/ItemStockController.h"

namespace Tarn {

void GimmickProduceController::Initialize(std::shared_ptr<GimmickModel> newModel) {
    GimmickControllerBase::Initialize(std::move(newModel));
    if (!model) return;
    if (ItemStockController* pile = itemStock.Get()) pile->Initialize(model->ItemStock(), true);
    Engine::Ref<GimmickProduceController> self(this);
    Engine::Rx::EveryUpdate()
        .Subscribe([self](const Engine::Unit&) {
            GimmickProduceController* c = self.Get();
            if (c && c->model && c->model->Level() > 0) c->Tick();
        })
        .AddTo(BindingDisposable());
}

void GimmickProduceController::Tick() {
    float interval = model->ProduceInterval();
    if (const DebugConfig* debug = DebugConfig::Instance(); debug && debug->IsOn())
        interval *= debug->MoneyProductionSpeedRate();
    time += Engine::Time::deltaTime();
    if (time <= interval) return;
    // The remainder is dropped: with an interval of 1 and 1.2 gathered, counting restarts at 0,
    // not 0.2. The reset also comes before the checks below, so a full pile uses up the interval
    // and the next attempt waits for a whole new one.
    time = 0;

    const std::int32_t type = model->ProduceItemType();
    // A level that produces nothing has no item to make; it is not a fault of the data.
    if (type == 0 || !model->ItemStock() || model->ItemStock()->IsMax()) return;
    ItemStockController* pile = itemStock.Get();
    if (!pile) return;
    ItemController* item = CreateItem(type);
    if (!item) return;
    // Never left lying at the pop point: a pile that refuses it gets no stray object.
    if (!pile->Add(item, true)) Engine::Destroy(item->gameObject());
}

ItemController* GimmickProduceController::CreateItem(std::int32_t type) {
    const GameConfig* config = GameConfig::Instance();
    const ItemConfig::AssetConfig* asset = config ? config->Item().GetAsset(type) : nullptr;
    if (!asset || !asset->Template()) {
        Engine::Log::ErrorF("GimmickProduceController \"{}\": no item template for item type {}", gameObject()->Name(),
                            type);
        return nullptr;
    }
    auto* item = Engine::Instantiate<ItemController>(*asset->Template(), transform());
    if (!item) return nullptr;
    // Without a pop point the item stays where Instantiate placed it under this gimmick.
    if (Engine::Transform* pop = itemPopPoint.Get()) item->transform()->SetPosition(pop->position());
    item->Initialize(std::make_shared<ItemModel>(type, 1, 1));
    return item;
}

}  // namespace Tarn
