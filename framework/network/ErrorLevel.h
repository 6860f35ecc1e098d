#pragma once
#include <cstdint>
#include <string>

namespace QV::Network {

// How a failure is handled. Server error numbers map to levels by division (10001 -> Warning), so
// a level may hold values outside the names below (10 and above, negative ones).
enum class ErrorLevel : std::int32_t {
    None = 0,
    Warning = 1,
    Critical = 2,
    Others = 3,
    ClientUpdate = 4,
    Maintenance = 5,
    Ban = 6,
    Inquiry = 7,
    BreakSharedKey = 8,
    AccountNotFound = 9,
};

// "Critical"; a value without a name is written as its number.
std::string ToString(ErrorLevel level);

}  // namespace QV::Network
