#include <fmt/format.h>

#include "tarn/game/data/GimmickKind.h"
#include "tarn/game/data/GimmickMaster.h"
#include "tarn/game/data/StageMaster.h"

namespace Tarn {

namespace {

// The values that reach the tables (stored data: they never change). Item types are 1 (bill)
// and 2 (gold), 0 for none; the gimmick kinds and condition kinds are those of the gimmicks.
constexpr std::int32_t kLastItemType = 2;
// The kinds a gimmick row may have, as "2: Money, 3: Gold, ...".
std::string TableKinds() {
    std::string out;
    for (const GimmickKind* kind : GimmickKinds::All()) {
        if (kind->isGoal) continue;
        if (!out.empty()) out += ", ";
        out += std::to_string(kind->type) + ": " + kind->name;
    }
    return out;
}
constexpr std::int32_t kConditionAlways = 0, kConditionGimmickClear = 1, kConditionMax = 99;

// Collects the first refused value of a table.
class RowCheck {
public:
    // Keeps a reference to the caller's string, which has to outlive this object.
    RowCheck(std::size_t row, std::string& error) : row_(row), error_(error) {}

    bool ok() const { return ok_; }

    // With row 3 and value 5 in itemType1, the error reads "param[3].itemType1: 5 is not an item
    // type (0: none, 1: bill, 2: gold)".
    void ItemType(const char* field, std::int32_t value) {
        if (value < 0 || value > kLastItemType)
            Fail(field, fmt::format("{} is not an item type (0: none, 1: bill, 2: gold)", value));
    }
    // Takes a double because both the integer fields and the float speed convert to it exactly.
    void NotNegative(const char* field, double value) {
        if (value < 0) Fail(field, fmt::format("{} is negative", value));
    }
    void Fail(const char* field, const std::string& why) {
        // Later failures must not overwrite the first: a row with type 7 and level -1 reports only
        // the type.
        if (!ok_) return;
        ok_ = false;
        error_ = fmt::format("param[{}].{}: {}", row_, field, why);
    }

private:
    std::size_t row_;
    std::string& error_;
    bool ok_ = true;
};

// A template because the stage and gimmick rows are unrelated types that share these six field
// names.
template <class Row>
void CheckWants(RowCheck& c, const Row& r) {
    c.ItemType("itemType1", r.itemType1);
    c.NotNegative("itemQuantity1", r.itemQuantity1);
    c.ItemType("itemType2", r.itemType2);
    c.NotNegative("itemQuantity2", r.itemQuantity2);
    c.ItemType("itemType3", r.itemType3);
    c.NotNegative("itemQuantity3", r.itemQuantity3);
}

}  // namespace

bool StageMaster::CheckValues(std::string& error) const {
    if (param.empty()) {
        // Every stage number maps onto a row: without one no stage can be built.
        error = "param: the stage table has no rows";
        return false;
    }
    for (std::size_t i = 0; i < param.size(); ++i) {
        RowCheck c(i, error);
        CheckWants(c, param[i]);
        if (!c.ok()) return false;
    }
    return true;
}

bool GimmickMaster::CheckValues(std::string& error) const {
    for (std::size_t i = 0; i < param.size(); ++i) {
        const Param& r = param[i];
        RowCheck c(i, error);
        const GimmickKind* kind = GimmickKinds::Find(r.type);
        if (kind && kind->isGoal) {
            c.Fail("type", fmt::format("{} is the goal, which is made from the stage table and has no gimmick row", r.type));
        } else if (!kind) {
            c.Fail("type", fmt::format("{} is not a gimmick type ({})", r.type, TableKinds()));
        }
        c.NotNegative("level", r.level);
        if (r.conditionType != kConditionAlways && r.conditionType != kConditionGimmickClear &&
            r.conditionType != kConditionMax) {
            c.Fail("conditionType",
                   fmt::format("{} is not a condition type (0: always, 1: gimmick clear, 99: max)", r.conditionType));
        }
        c.ItemType("produceItemType", r.produceItemType);
        c.NotNegative("produceItemMax", r.produceItemMax);
        c.NotNegative("speed", r.speed);
        CheckWants(c, r);
        if (!c.ok()) return false;
    }
    return true;
}

}  // namespace Tarn
