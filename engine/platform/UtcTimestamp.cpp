/*
 * Formats the system clock's current time as text, with gmtime_r filling a local tm instead of a
 * shared static one.
 */
#include "tarn/engine/platform/UtcTimestamp.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace Engine {

std::string UtcTimestamp() {
    using namespace std::chrono;
    // One reading feeds both the seconds and the milliseconds; two could straddle a second
    // boundary.
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return buffer;
}

}  // namespace Engine
