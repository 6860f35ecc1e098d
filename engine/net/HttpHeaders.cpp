/*
 * Keeps header fields in a plain vector, searched from the front without regard to case. Add, Set
 * and Append differ only in what they do when the name is already there: throw, replace or fold.
 * Because of that, a name occurs at most once and the first match is the only one.
 */
#include "tarn/engine/net/HttpHeaders.h"

#include <algorithm>
#include <stdexcept>

#include "tarn/engine/core/Strings.h"

namespace Engine {

bool HttpHeaders::NameEquals(std::string_view a, std::string_view b) { return Strings::EqualsIgnoreCase(a, b); }

// Goes through Add, so a list that repeats a name, even in different case, throws.
HttpHeaders::HttpHeaders(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) Add(e.first, e.second);
}

std::vector<HttpHeaders::Entry>::iterator HttpHeaders::FindEntry(std::string_view name) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return NameEquals(e.first, name); });
}

void HttpHeaders::Add(std::string name, std::string value) {
    if (FindEntry(name) != entries_.end())
        throw std::invalid_argument("An item with the same key has already been added. Key: " + name);
    entries_.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::Set(std::string name, std::string value) {
    auto it = FindEntry(name);
    if (it != entries_.end()) it->second = std::move(value);
    else entries_.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::Append(std::string name, std::string value) {
    auto it = FindEntry(name);
    if (it == entries_.end()) {
        entries_.emplace_back(std::move(name), std::move(value));
    } else {
        // The first spelling and place are kept: "Vary: a" followed by "vary: b" gives "Vary" with
        // "a, b".
        it->second += ", ";
        it->second += value;
    }
}

bool HttpHeaders::Remove(std::string_view name) {
    auto it = FindEntry(name);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

// The pointer leads into entries_, so adding, removing or clearing fields can leave it dangling.
const std::string* HttpHeaders::Find(std::string_view name) const {
    for (const auto& e : entries_)
        if (NameEquals(e.first, name)) return &e.second;
    return nullptr;
}

std::string HttpHeaders::Get(std::string_view name, std::string fallback) const {
    const std::string* v = Find(name);
    // The fallback stands in for an absent field only; a field that is present but empty yields an
    // empty string.
    return v ? *v : std::move(fallback);
}

}  // namespace Engine
