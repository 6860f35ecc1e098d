#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/physics/Collider.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/game/stage/ItemController.h"
#include "tarn/game/stage/ItemModel.h"
#include "tarn/game/stage/ItemStockModel.h"
#include "tarn/game/stage/ItemStockPositionGenerator.h"

namespace Tarn {

// A pile of item objects: the companion's carried stack, the stage's own pile, a gimmick's
// produce pile. One item object per counted item sits in numbered slots laid out by the pile's
// generator; the bound ItemStockModel is kept in step with the objects.
class ItemStockController : public Engine::Component {
public:
    // Binds the count model and lays out the slots. A collectable pile hands its items, one per
    // contact step, to the player standing in its contact area.
    void Initialize(std::shared_ptr<ItemStockModel> model, bool isCollectable);

    // Takes an existing item object, which flies into the next free slot. False, leaving the
    // item where it was, while the pile waits between two items or when it is full. In drop mode
    // the pile takes items as fast as they come and lets the player pick them up.
    bool Add(ItemController* item, bool isDrop);
    // Makes model.Quantity() new items of model.Type() right in their slots (no flight, no
    // sound), stopping when the pile is full.
    void Add(const ItemModel& model, bool isDrop);

    // Releases the topmost item whose type is listed (or of any type); the item stays under the
    // pile until the caller moves it on. Null when there is none.
    ItemController* Remove(std::span<const std::int32_t> itemTypes);
    ItemController* Remove(std::initializer_list<std::int32_t> itemTypes) {
        return Remove(std::span<const std::int32_t>(itemTypes.begin(), itemTypes.size()));
    }
    ItemController* Remove();

    // Closes the gaps left by released items; the rest jump to slots 0..n-1 in their order.
    void DoAlignment();
    // The slot a new item goes to: the first empty one, or a new one at the end.
    int GetEmptyIndex();
    // Lays the slots out anew with a layout parameter; items already placed stay where they are.
    void UpdatePositions(int param);

    bool IsMax() const { return model && model->Quantity() >= model->Max(); }
    bool IsEmpty() const { return !model || model->Quantity() == 0; }
    bool IsWait() const { return isWait; }
    const std::shared_ptr<ItemStockModel>& Model() const { return model; }
    // The node the items are placed under (the pile's own node when none is set).
    Engine::Transform* Transform() const;
    ItemStockPositionGenerator* Generator() const { return generator.Get(); }
    Engine::Collider* Collider() const { return collider.Get(); }
    const std::vector<Engine::Vector3>& Positions() const { return positions; }
    const std::vector<Engine::Ref<ItemController>>& StockItemList() const { return stockItemList; }

    template <class V>
    void VisitFields(V& v) {
        v("tr", tr);
        v("generator", generator);
        v("collider", collider);
    }

private:
    void EnsurePositions(std::size_t index);
    Engine::Vector3 PositionAt(std::size_t index);
    void WatchPick(ItemController* item);
    void StopWatchingPick(ItemController* item);
    void Collect(Engine::Collider* other);
    int IndexOf(const ItemController* item) const;

    Engine::Ref<Engine::Transform> tr;
    Engine::Ref<ItemStockPositionGenerator> generator;
    Engine::Ref<Engine::Collider> collider;

    std::vector<Engine::Vector3> positions;
    std::vector<Engine::Ref<ItemController>> stockItemList;
    std::shared_ptr<ItemStockModel> model;
    bool isWait = false;
    Engine::Disposable collectWatch;
    // Pick-up reports of the items this pile holds in drop mode, by item id; an item that leaves
    // the pile takes its report with it, so a later pick never empties another item's slot.
    std::map<std::uint64_t, Engine::Disposable> pickWatches;
    bool warnedNoLayout = false;
};

}  // namespace Tarn
