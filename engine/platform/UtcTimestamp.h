#pragma once
#include <string>

namespace Engine {

// The current time as ISO 8601 UTC with milliseconds ("2026-12-23T10:15:29.123Z"), for log lines.
std::string UtcTimestamp();

}  // namespace Engine
