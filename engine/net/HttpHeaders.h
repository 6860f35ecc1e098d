#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

// HTTP header fields in the order they were added. Names compare without regard to case, as
// HTTP defines them; values are kept as given.
class HttpHeaders {
public:
    using Entry = std::pair<std::string, std::string>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Entry> entries);

    // Adds a field; a name that is already present is an error (std::invalid_argument), so that
    // a header never silently goes out twice.
    void Add(std::string name, std::string value);
    // Replaces the value of a present field (keeping its place) or adds it.
    void Set(std::string name, std::string value);
    // Adds a field, folding a repeated name into the first one as "a, b" (the HTTP rule for
    // fields received more than once).
    void Append(std::string name, std::string value);
    bool Remove(std::string_view name);

    // The value of the field, or null when it is absent.
    const std::string* Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    std::string Get(std::string_view name, std::string fallback = {}) const;

    bool Empty() const { return entries_.empty(); }
    std::size_t Size() const { return entries_.size(); }
    const std::vector<Entry>& Entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    void Clear() { entries_.clear(); }

    static bool NameEquals(std::string_view a, std::string_view b);

private:
    std::vector<Entry>::iterator FindEntry(std::string_view name);
    std::vector<Entry> entries_;
};

}  // namespace Engine
