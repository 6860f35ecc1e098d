#pragma once
#include <cstdint>

namespace Tarn {

// How an import list entry counts: what is still wanted, or delivered out of wanted.
enum class ImportItemUIType : std::int32_t {
    Addable = 0,
    Fraction = 1,
};

}  // namespace Tarn
