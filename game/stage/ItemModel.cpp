#include "tarn/game/stage/ItemModel.h"

#include <algorithm>
#include <limits>

namespace Tarn {

namespace {
// Counts near the int32 limit are real (the stage pile's capacity is the largest int32), so sums
// are taken in 64 bits and brought back into range.
std::int32_t Narrow(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

std::int32_t ItemModel::AddableQuantity() const {
    return Narrow(static_cast<std::int64_t>(max_) - quantity_);
}

void ItemModel::Add(std::int32_t quantity) {
    quantity_ = Narrow(std::min<std::int64_t>(max_, static_cast<std::int64_t>(quantity_) + quantity));
}

void ItemModel::Consume(std::int32_t quantity) {
    quantity_ = Narrow(std::max<std::int64_t>(0, static_cast<std::int64_t>(quantity_) - quantity));
}

void ItemModel::SetQuantity(std::int32_t quantity) {
    // A negative capacity leaves 0, never a negative count.
    quantity_ = std::max<std::int32_t>(0, std::min(quantity, max_));
}

bool ItemModel::IsMatchTypes(std::span<const std::int32_t> types) const {
    return std::find(types.begin(), types.end(), type_) != types.end();
}

}  // namespace Tarn
