/*
 * Converts between numbers and the text or slider position of a debug row. Both parsers trim the
 * text, refuse it unless all of it is consumed, and leave `out` untouched on failure.
 */
#include "tarn/framework/devtools/DebugMenuNumberContent.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "tarn/engine/core/Strings.h"

namespace QV {

using Engine::Strings::Trim;

bool DebugMenuIntFormat::Parse(const std::string& text, int& out) {
    std::string_view s = Trim(text);
    // from_chars takes no leading plus, so "+5" is cut to "5" first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = v;
    return true;
}

std::string DebugMenuIntFormat::Text(int value) { return fmt::format("{}", value); }

int DebugMenuIntFormat::FromSlider(float value) {
    // Casting a NaN or an infinity to int is undefined, so both become 0.
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::trunc(value));
}

bool DebugMenuFloatFormat::Parse(const std::string& text, float& out) {
    std::string s(Trim(text));
    if (s.empty()) return false;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    // Text such as "1e50" overflows to infinity and is refused here.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string DebugMenuFloatFormat::Text(float value) { return fmt::format("{:.4f}", value); }

}  // namespace QV
