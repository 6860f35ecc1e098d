#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tarn {

// The stage table: one row per stage number, in the order the designer stored them (lookups
// depend on that order).
class StageMaster {
public:
    struct Param {
        std::int32_t id = 0;
        std::int32_t itemType1 = 0;
        std::int32_t itemQuantity1 = 0;
        std::int32_t itemType2 = 0;
        std::int32_t itemQuantity2 = 0;
        std::int32_t itemType3 = 0;
        std::int32_t itemQuantity3 = 0;

        virtual ~Param() = default;
        // Copies every field of another row.
        virtual void SetData(const Param& param) {
            id = param.id;
            itemType1 = param.itemType1;
            itemQuantity1 = param.itemQuantity1;
            itemType2 = param.itemType2;
            itemQuantity2 = param.itemQuantity2;
            itemType3 = param.itemType3;
            itemQuantity3 = param.itemQuantity3;
        }

        template <class V>
        void VisitFields(V& v) {
            v("id", id);
            v("itemType1", itemType1);
            v("itemQuantity1", itemQuantity1);
            v("itemType2", itemType2);
            v("itemQuantity2", itemQuantity2);
            v("itemType3", itemType3);
            v("itemQuantity3", itemQuantity3);
        }
    };

    std::vector<Param> param;

    template <class V>
    void VisitFields(V& v) {
        v("param", param);
    }

    // Refuses values no row may hold, naming the row and field ("param[3].itemType1: ...").
    bool CheckValues(std::string& error) const;
};

}  // namespace Tarn
