#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace QV::Network {

// Compares JSON documents for the log viewer: which keys differ, and a coloured line diff.
// Texts that are not JSON objects raise an error (nlohmann::json::exception or
// std::invalid_argument).
class JsonDiffAnalyzer {
public:
    using Json = nlohmann::ordered_json;

    enum class Operation { Delete, Insert, Equal };
    struct LineDiff {
        Operation operation;
        std::string text;  // whole lines, each with its line break
        bool operator==(const LineDiff&) const = default;
    };

    static Json DiffKey(std::string_view left, std::string_view right);
    static Json DiffKey(const char* left, const char* right) { return DiffKey(std::string_view(left), std::string_view(right)); }
    static Json DiffKey(const std::string& left, const std::string& right) {
        return DiffKey(std::string_view(left), std::string_view(right));
    }
    // Keys only in `left` are "-", keys only in `right` are "+", and objects (or arrays whose first
    // elements are objects) found on both sides are compared recursively. Values are not compared.
    static Json DiffKey(const Json& left, const Json& right);
    // The indented text with every line wrapped in a colour tag: magenta for a "+" value, cyan
    // for a "-" value, white otherwise.
    static std::string ToColoredString(const Json& obj);
    // Drops the session fields from obj["data"] (the diff is about content, not credentials).
    static Json& ExcludeEssentialParam(Json& obj);
    // A line-by-line coloured diff of the two normalised texts.
    static std::string Diff(std::string_view beforeJson, std::string_view afterJson);
    // The text with all object keys sorted, indented.
    static std::string Normalize(std::string_view json);
    // Runs of deleted, inserted and unchanged lines, in order; within a changed region the
    // deletion comes before the insertion.
    static std::vector<LineDiff> DiffLineMode(std::string_view text1, std::string_view text2);
};

}  // namespace QV::Network
