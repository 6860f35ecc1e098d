#pragma once
#include <memory>
#include <type_traits>
#include <vector>

#include "tarn/game/data/GimmickMaster.h"
#include "tarn/game/data/MasterItems.h"

namespace Tarn {

// Lookups on the gimmick table. `type` is a GimmickType value; the enum itself may be passed.
struct GimmickMasterExtension {
    // One row per distinct (type, id): the first of each in table order. Its level is the
    // gimmick's initial level.
    static std::vector<const GimmickMaster::Param*> GetInitializeParams(const GimmickMaster& self);

    // The first row matching type, id and level; otherwise the last row of that type (whatever
    // its id and level). Null, with an error logged, when the table has no row of that type.
    static const GimmickMaster::Param* GetParam(const GimmickMaster& self, std::int32_t type, std::int32_t id,
                                                std::int32_t level);
    template <class E>
        requires std::is_enum_v<E>
    static const GimmickMaster::Param* GetParam(const GimmickMaster& self, E type, std::int32_t id,
                                                std::int32_t level) {
        return GetParam(self, static_cast<std::int32_t>(type), id, level);
    }

    // The largest level listed for (type, id); 0, with an error logged, when none is listed.
    static std::int32_t GetMaxLevel(const GimmickMaster& self, std::int32_t type, std::int32_t id);
    template <class E>
        requires std::is_enum_v<E>
    static std::int32_t GetMaxLevel(const GimmickMaster& self, E type, std::int32_t id) {
        return GetMaxLevel(self, static_cast<std::int32_t>(type), id);
    }

    // The items needed for the next level, as for stages.
    template <class Item = ItemModel>
    static std::vector<std::shared_ptr<Item>> GetItems(const GimmickMaster::Param& row) {
        return detail::MakeItems<Item>(row.itemType1, row.itemQuantity1, row.itemType2, row.itemQuantity2,
                                       row.itemType3, row.itemQuantity3);
    }

    // A new item (produceItemType, 0, produceItemMax); null when the row produces nothing.
    template <class Item = ItemModel>
    static std::shared_ptr<Item> GetProduceItem(const GimmickMaster::Param& row) {
        if (row.produceItemType == 0) return nullptr;
        return std::make_shared<Item>(row.produceItemType, 0, row.produceItemMax);
    }
};

}  // namespace Tarn
