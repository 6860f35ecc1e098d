/*
 * Keeps a pile of items in numbered slots: stockItemList[i] holds the item whose place is
 * positions[i], and a null entry is a gap for a later addition. Items enter through the two Add
 * overloads. They leave from the highest suitable slot through Remove or Collect, or from wherever
 * they lie when a watched item reports a pick. These paths update the model along with the slot.
 * Initialize must come before Add, which refuses to work without a model.
 */
#include "tarn/game/stage/ItemStockController.h"

#include <limits>

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/physics/TriggerObservables.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/services/SEName.h"
#include "tarn/game/services/SoundManager.h"

namespace Tarn {

using Engine::Vector3;

namespace {
constexpr std::int32_t BillType = 1;
constexpr std::int32_t GoldType = 2;

const ItemConfig* Items() {
    const GameConfig* config = GameConfig::Instance();
    return config ? &config->Item() : nullptr;
}
}  // namespace

Engine::Transform* ItemStockController::Transform() const {
    if (Engine::Transform* t = tr.Get()) return t;
    return transform();
}

void ItemStockController::Initialize(std::shared_ptr<ItemStockModel> stockModel, bool isCollectable) {
    model = std::move(stockModel);
    collectWatch.Dispose();
    if (generator) positions = generator->Create();
    else {
        positions.clear();
        Engine::Log::ErrorF("ItemStockController \"{}\": no position generator; items are placed at the pile's origin",
                            gameObject()->Name());
    }
    if (!isCollectable) return;
    if (!collider) {
        Engine::Log::ErrorF("ItemStockController \"{}\": a collectable pile needs a collider", gameObject()->Name());
        return;
    }
    collectWatch = Engine::OnTriggerStayAsObservable(collider.Get()).Subscribe([this](Engine::Collider* other) {
        Collect(other);
    });
    collectWatch.AddTo(this);
}

void ItemStockController::Collect(Engine::Collider* other) {
    if (!other || !model) return;
    auto* player = other->GetComponentInParent<PlayerController>();
    if (!player || player->IsItemStockMax()) return;
    // Searches from the highest slot down and returns after the first item the player accepts, so
    // one stay event takes at most one item. A refusal only moves the search on to the next lower
    // slot.
    for (std::size_t i = stockItemList.size(); i-- > 0;) {
        ItemController* item = stockItemList[i].Get();
        if (!item || !item->Model()) continue;
        const std::int32_t type = item->Model()->Type();
        if (!player->AddItem(item)) continue;
        StopWatchingPick(item);
        model->Remove(type);
        stockItemList[i] = nullptr;
        return;
    }
}

bool ItemStockController::Add(ItemController* item, bool isDrop) {
    if (!model) {
        Engine::Log::ErrorF("ItemStockController \"{}\": Add before Initialize", gameObject()->Name());
        return false;
    }
    if (!item || !item->Model()) return false;
    if (isWait) return false;
    // GetEmptyIndex may append a slot before the model has agreed to the item. If the model
    // refuses, that slot stays empty and remains available to a later addition.
    const int index = GetEmptyIndex();
    const std::int32_t type = item->Model()->Type();
    if (!model->Add(type)) return false;

    if (model->IsPlayer()) {
        if (SoundManager* sound = SoundManager::Instance()) {
            if (type == GoldType) sound->PlaySE(SEName::CollectGold, false, -1.f, 1.f, true);
            else if (type == BillType) sound->PlaySE(SEName::CollectBill, false, -1.f, 1.f, true);
        }
    }

    stockItemList[static_cast<std::size_t>(index)] = item;
    if (Engine::Collider* c = item->Collider()) c->SetEnabled(false);
    item->transform()->SetParent(Transform(), true);
    const ItemConfig* items = Items();
    // The target is local to the pile, so the item has to be reparented before this call. Without
    // a configuration the duration is 0 and the item is placed at once.
    item->MoveTo(PositionAt(static_cast<std::size_t>(index)), items ? items->MoveDuration() : 0.f);

    // A dropped item starts no pause, so several can be added in a row. Any other item makes this
    // overload refuse further additions until the delay has passed.
    if (isDrop) {
        WatchPick(item);
    } else {
        isWait = true;
        Engine::Rx::Timer(items ? items->MoveDelay() : 0.f).Subscribe([this] { isWait = false; }).AddTo(this);
    }
    return true;
}

void ItemStockController::Add(const ItemModel& itemModel, bool isDrop) {
    if (!model) {
        Engine::Log::ErrorF("ItemStockController \"{}\": Add before Initialize", gameObject()->Name());
        return;
    }
    const ItemConfig* items = Items();
    const ItemConfig::AssetConfig* asset = items ? items->GetAsset(itemModel.Type()) : nullptr;
    if (!asset || !asset->Template()) {
        Engine::Log::ErrorF("ItemStockController \"{}\": item type {} has no item template in the configuration",
                            gameObject()->Name(), itemModel.Type());
        return;
    }
    // Each unit of the quantity becomes its own object holding a count of 1, so a quantity of 3
    // creates three items. They are put straight into their places, without the flight, sound or
    // pause of the other overload.
    for (std::int32_t n = 0; n < itemModel.Quantity(); ++n) {
        // Checked before each creation, so nothing is instantiated once the pile is full; the rest
        // of the quantity is not added.
        if (model->Quantity() >= model->Max()) break;
        const int index = GetEmptyIndex();
        auto* item = Engine::Instantiate<ItemController>(*asset->Template(), Transform());
        if (!item) return;  // logged by Instantiate
        item->Initialize(std::make_shared<ItemModel>(itemModel.Type(), 1, std::numeric_limits<std::int32_t>::max()));
        item->transform()->SetLocalPosition(PositionAt(static_cast<std::size_t>(index)));
        if (Engine::Collider* c = item->Collider()) c->SetEnabled(false);
        stockItemList[static_cast<std::size_t>(index)] = item;
        if (isDrop) WatchPick(item);
        model->Add(itemModel.Type());
    }
}

// Takes the matching item in the highest slot and leaves a gap there, so the other items keep
// their slots. The item is returned still parented to the pile, and moving or destroying it is up
// to the caller. Null means that nothing matched.
ItemController* ItemStockController::Remove(std::span<const std::int32_t> itemTypes) {
    for (std::size_t i = stockItemList.size(); i-- > 0;) {
        ItemController* item = stockItemList[i].Get();
        if (!item || !item->Model() || !item->Model()->IsMatchTypes(itemTypes)) continue;
        if (model) model->Remove(item->Model()->Type());
        stockItemList[i] = nullptr;
        StopWatchingPick(item);
        return item;
    }
    return nullptr;
}

ItemController* ItemStockController::Remove() {
    for (std::size_t i = stockItemList.size(); i-- > 0;) {
        ItemController* item = stockItemList[i].Get();
        if (!item || !item->Model()) continue;
        if (model) model->Remove(item->Model()->Type());
        stockItemList[i] = nullptr;
        StopWatchingPick(item);
        return item;
    }
    return nullptr;
}

// Closes the gaps while keeping the order: slots [A, null, B] become [A, B], and B goes from
// position 2 to position 1. The duration of 0 places the items at once and cancels flights still
// under way. The model is not touched, since no item leaves.
void ItemStockController::DoAlignment() {
    std::vector<Engine::Ref<ItemController>> kept;
    kept.reserve(stockItemList.size());
    for (auto& slot : stockItemList)
        if (slot) kept.push_back(slot);
    stockItemList = std::move(kept);
    for (std::size_t i = 0; i < stockItemList.size(); ++i) stockItemList[i]->MoveTo(PositionAt(i), 0.f);
}

// Returns the lowest empty slot, appending one when all are taken. The slot is not reserved: until
// the caller stores an item in it, another call gives the same index.
int ItemStockController::GetEmptyIndex() {
    for (std::size_t i = 0; i < stockItemList.size(); ++i) {
        if (!stockItemList[i]) {
            EnsurePositions(i);
            return static_cast<int>(i);
        }
    }
    stockItemList.emplace_back();
    const std::size_t index = stockItemList.size() - 1;
    EnsurePositions(index);
    return static_cast<int>(index);
}

// Only the layout changes here. Items already in the pile stay where they are until DoAlignment
// moves them to the new places.
void ItemStockController::UpdatePositions(int param) {
    if (!generator) return;
    generator->SetIntParam(param);
    positions = generator->Create();
}

void ItemStockController::EnsurePositions(std::size_t index) {
    // A re-laid pile may hold empty slots past its new layout; grow it until the slot has a place.
    while (index >= positions.size() && generator) {
        const std::size_t before = positions.size();
        positions = generator->Resize(positions);
        // A generator that adds no place would keep this loop running for ever; PositionAt then
        // falls back to the origin.
        if (positions.size() <= before) break;
    }
}

Vector3 ItemStockController::PositionAt(std::size_t index) {
    EnsurePositions(index);
    if (index < positions.size()) return positions[index];
    // The flag limits the message to one for this controller, however many items lack a place.
    if (!warnedNoLayout) {
        warnedNoLayout = true;
        Engine::Log::ErrorF("ItemStockController \"{}\": the layout has no place for slot {}; items go to the origin",
                            gameObject()->Name(), index);
    }
    return {0, 0, 0};
}

void ItemStockController::WatchPick(ItemController* item) {
    const std::uint64_t id = item->InstanceId();
    Engine::Ref<ItemController> ref(item);
    Engine::Disposable watch = item->OnPickPlayerAsObservable().Subscribe([this, ref] {
        ItemController* picked = ref.Get();
        if (!picked) return;
        // The slot is looked up at the time of the pick because DoAlignment may have shifted the
        // item since the watch began. An item that has already left the pile gives -1 and changes
        // nothing.
        const int index = IndexOf(picked);
        if (index < 0) return;
        stockItemList[static_cast<std::size_t>(index)] = nullptr;
        if (model && picked->Model()) model->Remove(picked->Model()->Type());
        StopWatchingPick(picked);
    });
    watch.AddTo(this);
    auto [it, inserted] = pickWatches.emplace(id, watch);
    // emplace leaves an existing entry as it is, so the earlier watch is disposed and replaced by
    // hand, and the map keeps one watch per item.
    if (!inserted) {
        it->second.Dispose();
        it->second = watch;
    }
}

void ItemStockController::StopWatchingPick(ItemController* item) {
    auto it = pickWatches.find(item->InstanceId());
    if (it == pickWatches.end()) return;
    // The handle is copied out because erase invalidates the iterator. Disposal comes last, when
    // the map no longer lists the watch.
    Engine::Disposable watch = it->second;
    pickWatches.erase(it);
    watch.Dispose();
}

// A null item would match the first empty slot, so callers must pass an existing one.
int ItemStockController::IndexOf(const ItemController* item) const {
    for (std::size_t i = 0; i < stockItemList.size(); ++i)
        if (stockItemList[i].Get() == item) return static_cast<int>(i);
    return -1;
}

}  // namespace Tarn
