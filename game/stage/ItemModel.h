#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>

namespace Tarn {

// One count of one item type with its capacity. Piles, imports and UI counters are built from it.
class ItemModel {
public:
    // Stores the three values as given: a pile may be created already full or over its capacity.
    ItemModel(std::int32_t type, std::int32_t quantity, std::int32_t max)
        : type_(type), quantity_(quantity), max_(max) {}

    std::int32_t Type() const { return type_; }
    std::int32_t Quantity() const { return quantity_; }
    std::int32_t Max() const { return max_; }
    bool IsMax() const { return quantity_ == max_; }
    bool IsEmpty() const { return quantity_ == 0; }
    std::int32_t AddableQuantity() const;

    // Raises the count, never past Max.
    void Add(std::int32_t quantity);
    // Lowers the count, never below 0.
    void Consume(std::int32_t quantity);
    // Sets the count within 0..Max.
    void SetQuantity(std::int32_t quantity);
    // Changes the capacity only; a count above the new capacity stays until the next change.
    void SetMax(std::int32_t max) { max_ = max; }

    bool IsMatchTypes(std::span<const std::int32_t> types) const;
    bool IsMatchTypes(std::initializer_list<std::int32_t> types) const {
        return IsMatchTypes(std::span<const std::int32_t>(types.begin(), types.size()));
    }

private:
    std::int32_t type_;
    std::int32_t quantity_;
    std::int32_t max_;
};

}  // namespace Tarn
