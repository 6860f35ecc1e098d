#pragma once
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace QV {

// The text of a value as logs and formats write it: text as it is, numbers in their shortest
// decimal form, anything with ToString() or a fmt formatter through that.
template <class T>
std::string ToText(const T& value) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (requires { { value.ToString() } -> std::convertible_to<std::string>; }) {
        return value.ToString();
    } else if constexpr (std::is_enum_v<T>) {
        return fmt::format("{}", static_cast<std::underlying_type_t<T>>(value));
    } else {
        return fmt::format("{}", value);
    }
}

// Composite formatting with numbered placeholders: "{0}", "{1}", ...; "{{" and "}}" are literal
// braces; an alignment or format part ("{0,8}", "{0:N2}") is accepted and ignored. A placeholder
// without a matching argument, or an unmatched brace, is kept as written rather than failing,
// since formats mostly feed logs.
std::string FormatText(std::string_view format, const std::vector<std::string>& args);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
    return FormatText(format, std::vector<std::string>{ToText(args)...});
}

}  // namespace QV
