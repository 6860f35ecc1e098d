#pragma once
#include <memory>
#include <vector>

#include "tarn/game/data/MasterItems.h"
#include "tarn/game/data/StageMaster.h"

namespace Tarn {

// Lookups on the stage table.
struct StageMasterExtension {
    // The first row for stage `id`; when there is none, the last row of the table (so stages past
    // the end repeat the last one). Null, with an error logged, for an empty table.
    static const StageMaster::Param* GetParam(const StageMaster& self, std::int32_t id);

    // The goal's required items: new items (type, quantity 0, Max = quantity) for pairs 1, 2, 3
    // whose type is not 0. Each call builds new items.
    template <class Item = ItemModel>
    static std::vector<std::shared_ptr<Item>> GetItems(const StageMaster::Param& row) {
        return detail::MakeItems<Item>(row.itemType1, row.itemQuantity1, row.itemType2, row.itemQuantity2,
                                       row.itemType3, row.itemQuantity3);
    }
};

}  // namespace Tarn
