#pragma once
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace Tarn {

class ItemModel;

namespace detail {
// New items (type, quantity 0, Max = quantity) for the pairs whose type is not 0, in order.
// Item is the item model type with a (type, quantity, max) constructor; it is a template
// parameter so the tables do not depend on the stage models.
template <class Item>
std::vector<std::shared_ptr<Item>> MakeItems(std::int32_t t1, std::int32_t q1, std::int32_t t2, std::int32_t q2,
                                             std::int32_t t3, std::int32_t q3) {
    std::vector<std::shared_ptr<Item>> items;
    const std::int32_t pairs[3][2] = {{t1, q1}, {t2, q2}, {t3, q3}};
    for (const auto& pair : pairs) {
        if (pair[0] != 0) items.push_back(std::make_shared<Item>(pair[0], 0, pair[1]));
    }
    return items;
}
}  // namespace detail

}  // namespace Tarn
