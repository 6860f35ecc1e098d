/*
 * Joins URL and path pieces and appends query parameters, working on plain text without parsing
 * the URL. The two public joins differ only in the delimiter they give Combine, and the map form
 * of AddQueryParameter converts its pairs and goes through the list form.
 */
#include "tarn/framework/assets/StringExtensions.h"

#include <stdexcept>

#include "tarn/engine/core/Strings.h"

namespace QV::AssetBundle {

std::string StringExtensions::Combine(std::string_view url, std::string_view path, std::string_view delimiter) {
    // An empty side yields an empty result, unlike ResourceLoaderAssetBundle::PathJoin, which
    // returns the other side.
    if (url.empty() || path.empty() || delimiter.empty()) return {};
    const bool urlEnds = url.ends_with(delimiter);
    const bool pathStarts = path.starts_with(delimiter);
    // Both sides bring the delimiter, so the path's is dropped: "a/" and "/b" give "a/b". Cutting
    // one character relies on delimiters being one character long, as both callers' are.
    if (urlEnds && pathStarts) return std::string(url) + std::string(path.substr(1));
    if (urlEnds || pathStarts) return std::string(url) + std::string(path);
    return std::string(url) + std::string(delimiter) + std::string(path);
}

std::string StringExtensions::UrlCombine(std::string_view url, std::string_view path) { return Combine(url, path, "/"); }

std::string StringExtensions::PathCombine(std::string_view url, std::string_view path) { return Combine(url, path, "\\"); }

std::string StringExtensions::AddQueryString(std::string_view url, std::string_view key,
                                             const std::optional<std::string>& value) {
    if (key.empty()) throw std::invalid_argument("key is null or empty");
    // Only an absent value is refused; an empty one is appended as "key=".
    if (!value) throw std::invalid_argument("value");
    std::string out(url);
    out += out.find('?') != std::string::npos ? "&" : "?";
    out += std::string(key) + "=" + *value;
    return out;
}

std::string StringExtensions::AddQueryParameter(
    std::string_view url, const std::vector<std::pair<std::string, std::optional<std::string>>>& parameters) {
    std::string out(url);
    for (const auto& [key, value] : parameters) {
        if (!value) continue;
        // Checks the growing text, not the original URL, so the first pair written adds the "?"
        // and later ones see it. "u" with a=1, b absent and c=3 becomes "u?a=1&c=3".
        out += out.find('?') != std::string::npos ? "&" : "?";
        out += key + "=" + *value;
    }
    return out;
}

// The pairs come out sorted by key, in the map's order, and none is skipped because each has a
// value.
std::string StringExtensions::AddQueryParameter(std::string_view url, const std::map<std::string, std::string>& parameters) {
    std::vector<std::pair<std::string, std::optional<std::string>>> pairs(parameters.begin(), parameters.end());
    return AddQueryParameter(url, pairs);
}

std::string StringExtensions::ToLower(std::string_view text) { return Engine::Strings::ToLowerAscii(text); }

}  // namespace QV::AssetBundle
