#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QV::AssetBundle {

// Text functions for URLs and paths of the asset loader.
class StringExtensions {
public:
    // Joins with "/": one delimiter at the seam whether either side brings it or not; the empty
    // text when either side is empty.
    static std::string UrlCombine(std::string_view url, std::string_view path);
    // The same with a single backslash.
    static std::string PathCombine(std::string_view url, std::string_view path);
    // Appends "key=value" after "?" (or "&" when the URL already has a query). An empty key
    // throws std::invalid_argument("key is null or empty"); a missing value throws
    // std::invalid_argument("value").
    static std::string AddQueryString(std::string_view url, std::string_view key, const std::optional<std::string>& value);
    template <class V>
    static std::string AddQueryString(std::string_view url, std::string_view key, const V& value) {
        return AddQueryString(url, key, std::optional<std::string>(ToText(value)));
    }
    // Appends every pair that has a value, in the given order; the URL unchanged without pairs.
    static std::string AddQueryParameter(std::string_view url,
                                         const std::vector<std::pair<std::string, std::optional<std::string>>>& parameters);
    static std::string AddQueryParameter(std::string_view url, const std::map<std::string, std::string>& parameters);

    // Lower case as bundle names are compared (ASCII letters only; other characters are kept).
    static std::string ToLower(std::string_view text);

private:
    static std::string Combine(std::string_view url, std::string_view path, std::string_view delimiter);
    static std::string ToText(const std::string& v) { return v; }
    static std::string ToText(const char* v) { return v; }
    static std::string ToText(std::string_view v) { return std::string(v); }
    template <class V>
    static std::string ToText(const V& v) { return std::to_string(v); }
};

}  // namespace QV::AssetBundle
