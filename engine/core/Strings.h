#pragma once
// The small text helpers that std and fmt do not give (C++20 has starts_with, ends_with and
// std::erase_if; fmt has join). Case folding is ASCII only and ignores the C locale, which is what
// protocol names, header names, host names and asset names need.
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Strings {

constexpr char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ToLowerAscii(c);
    return out;
}

inline std::string ToUpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ToUpperAscii(c);
    return out;
}

constexpr bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    return true;
}

constexpr bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool IsSpaceAscii(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Without the leading and trailing white space (a view into `text`).
constexpr std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpaceAscii(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpaceAscii(text.back())) text.remove_suffix(1);
    return text;
}

enum class EmptyParts { Keep, Skip };

// The parts between separators: "a//b" is {"a", "", "b"}, or {"a", "b"} with EmptyParts::Skip.
// An empty text is one empty part (none when skipped).
inline std::vector<std::string> Split(std::string_view text, char separator, EmptyParts empty = EmptyParts::Keep) {
    std::vector<std::string> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        const std::string_view part = text.substr(0, at);
        if (!part.empty() || empty == EmptyParts::Keep) parts.emplace_back(part);
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return parts;
}

}  // namespace Engine::Strings
