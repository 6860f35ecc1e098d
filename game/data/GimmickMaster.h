/*
 * Stores the gimmick rows as plain numbers and lists their fields by name to a visitor.
 * CheckValues tests the rows, and the lookups in GimmickMasterExtension then hand out pointers
 * into the same vector rather than copies. Type, id and level together pick a row; the remaining
 * fields describe its unlocking, its product and the items it wants.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tarn {

// The gimmick table: one row per gimmick (type, id) and level, in the order the designer stored
// them (lookups depend on that order).
class GimmickMaster {
public:
    struct Param {
        // CheckValues accepts 2 to 4 here; 1 is the goal, whose data comes from the stage table.
        std::int32_t type = 0;  // GimmickType
        std::int32_t id = 0;
        std::int32_t level = 0;
        std::int32_t unlockStage = 0;
        // Accepted values are 0, 1 and 99, not the range between them.
        std::int32_t conditionType = 0;  // GimmickConditionType
        std::int32_t conditionParam1 = 0;
        std::int32_t conditionParam2 = 0;
        std::int32_t conditionParam3 = 0;
        // 0 means the row produces nothing, and GetProduceItem then returns null whatever
        // produceItemMax holds.
        std::int32_t produceItemType = 0;
        std::int32_t produceItemMax = 0;
        float speed = 0;
        // Three type and quantity pairs, where a pair with type 0 is skipped. Pairs (1, 10), (0,
        // 5), (2, 3) give two items, with maxima 10 and 3.
        std::int32_t itemType1 = 0;
        std::int32_t itemQuantity1 = 0;
        std::int32_t itemType2 = 0;
        std::int32_t itemQuantity2 = 0;
        std::int32_t itemType3 = 0;
        std::int32_t itemQuantity3 = 0;

        virtual ~Param() = default;
        // Copies every field of another row.
        virtual void SetData(const Param& p) {
            // Copied field by field, so a field added to the row needs a line here as well as in
            // VisitFields.
            type = p.type;
            id = p.id;
            level = p.level;
            unlockStage = p.unlockStage;
            conditionType = p.conditionType;
            conditionParam1 = p.conditionParam1;
            conditionParam2 = p.conditionParam2;
            conditionParam3 = p.conditionParam3;
            produceItemType = p.produceItemType;
            produceItemMax = p.produceItemMax;
            speed = p.speed;
            itemType1 = p.itemType1;
            itemQuantity1 = p.itemQuantity1;
            itemType2 = p.itemType2;
            itemQuantity2 = p.itemQuantity2;
            itemType3 = p.itemType3;
            itemQuantity3 = p.itemQuantity3;
        }

        template <class V>
        void VisitFields(V& v) {
            v("type", type);
            v("id", id);
            v("level", level);
            v("unlockStage", unlockStage);
            v("conditionType", conditionType);
            v("conditionParam1", conditionParam1);
            v("conditionParam2", conditionParam2);
            v("conditionParam3", conditionParam3);
            v("produceItemType", produceItemType);
            v("produceItemMax", produceItemMax);
            v("speed", speed);
            v("itemType1", itemType1);
            v("itemQuantity1", itemQuantity1);
            v("itemType2", itemType2);
            v("itemQuantity2", itemQuantity2);
            v("itemType3", itemType3);
            v("itemQuantity3", itemQuantity3);
        }
    };

    // Adding, removing or reordering rows can invalidate pointers returned by earlier lookups, and
    // order decides which row a fallback picks.
    std::vector<Param> param;

    template <class V>
    void VisitFields(V& v) {
        v("param", param);
    }

    // Refuses values no row may hold, naming the row and field ("param[3].itemType1: ...").
    bool CheckValues(std::string& error) const;
};

}  // namespace Tarn
