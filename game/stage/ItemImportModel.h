#pragma once
#include <memory>
#include <vector>

#include "tarn/game/stage/ItemModel.h"

namespace Tarn {

// What an import point still wants: one count per wanted type (Quantity delivered so far, Max
// wanted). A gimmick rebuilds it at every level change; the gold energy import hands its
// delivered bills and its stop flag on to the next one.
class ItemImportModel {
public:
    // With `prev`, each item starts from the amount `prev` had delivered of its type (the first
    // item of that type there), kept within 0..Max, and the stop flag is taken over. The import
    // does not start completed even when the amounts taken over already fill it: completion is
    // reported by the item that arrives.
    ItemImportModel(std::vector<std::shared_ptr<ItemModel>> items, const ItemImportModel* prev, bool isInfinite);

    const std::vector<std::shared_ptr<ItemModel>>& Items() const { return items_; }
    bool IsInPlayer() const { return isInPlayer_; }
    // The player keeps paying wanted types after they are full (the goal).
    bool IsInfinite() const { return isInfinite_; }
    bool IsCompleted() const { return isCompleted_; }
    bool IsStop() const { return isStop_; }

    // Counts `addItem` against the first wanted item of its type. False, counting nothing, when
    // the type is not wanted or its count is already full.
    bool Add(const ItemModel& addItem);
    void Clear();
    bool CheckIsMax() const;
    void SetStop(bool isStop) { isStop_ = isStop; }
    void SetIsInPlayer(bool isIn) { isInPlayer_ = isIn; }

    // The first wanted item of that type, or null.
    ItemModel* Find(std::int32_t type) const;

private:
    std::vector<std::shared_ptr<ItemModel>> items_;
    bool isInPlayer_ = false;
    bool isInfinite_;
    bool isCompleted_ = false;
    bool isStop_ = false;
};

}  // namespace Tarn
