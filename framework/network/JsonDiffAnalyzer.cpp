#include "tarn/framework/network/JsonDiffAnalyzer.h"

#include <dtl/dtl.hpp>

#include <algorithm>
#include <stdexcept>

namespace QV::Network {

namespace {

using Json = JsonDiffAnalyzer::Json;
constexpr int kIndent = 2;

Json ParseObject(std::string_view text) {
    Json j = Json::parse(text.begin(), text.end());
    if (!j.is_object()) throw std::invalid_argument("the JSON text is not an object");
    return j;
}

bool IsPlain(const Json& j) { return j.is_primitive(); }

Json NormalizeArray(const Json& arr);

// ordered_json writes keys in insertion order, so inserting them sorted is what sorts the text:
// {"b":1,"a":{"d":2,"c":3}} becomes {"a":{"c":3,"d":2},"b":1}.
Json NormalizeObject(const Json& obj) {
    std::vector<std::string> keys;
    for (auto it = obj.begin(); it != obj.end(); ++it) keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    Json out = Json::object();
    for (const auto& key : keys) {
        const Json& v = obj.at(key);
        if (v.is_object()) out[key] = NormalizeObject(v);
        else if (v.is_array()) out[key] = NormalizeArray(v);
        else if (IsPlain(v)) out[key] = v;
    }
    return out;
}

// Elements keep their order, which carries meaning in a JSON array; the keys of objects inside are
// sorted.
Json NormalizeArray(const Json& arr) {
    Json out = Json::array();
    for (const auto& e : arr) {
        if (e.is_object()) out.push_back(NormalizeObject(e));
        else if (e.is_array()) out.push_back(NormalizeArray(e));
        else if (IsPlain(e)) out.push_back(e);
    }
    return out;
}

// Takes one line of dump() output, where a value follows its key after a space and may have a
// comma behind it. The space test rejects a longer string such as "a\"+", whose tail looks the
// same but follows a backslash.
bool EndsWithMarker(std::string_view line, char marker) {
    std::string value = std::string("\"") + marker + "\"";
    auto matches = [&](std::string_view token) {
        if (!line.ends_with(token)) return false;
        std::size_t start = line.size() - token.size();
        return start == 0 || line[start - 1] == ' ';
    };
    return matches(value) || matches(value + ",");
}

// The break stays with its line, so the joined pieces give back the text: "a\nb" gives "a\n" and
// "b", and an empty text gives no lines.
std::vector<std::string> SplitLinesKeepingBreaks(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, nl - start + 1));
        start = nl + 1;
    }
    return lines;
}

std::string_view TrimLineBreaks(std::string_view s) {
    while (!s.empty() && (s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

Json JsonDiffAnalyzer::DiffKey(std::string_view left, std::string_view right) {
    return DiffKey(ParseObject(left), ParseObject(right));
}

// {"a":1,"b":{"x":1}} against {"b":{"y":2},"c":3} gives {"a":"-","b":{"x":"-","y":"+"},"c":"+"}. A
// key held by both sides with different kinds of value, or with an empty array, adds nothing.
Json JsonDiffAnalyzer::DiffKey(const Json& left, const Json& right) {
    if (!left.is_object() || !right.is_object()) throw std::invalid_argument("DiffKey compares two JSON objects");
    Json result = Json::object();
    for (auto it = left.begin(); it != left.end(); ++it) {
        const std::string& name = it.key();
        auto other = right.find(name);
        if (other == right.end()) {
            result[name] = "-";
            continue;
        }
        const Json& a = it.value();
        const Json& b = *other;
        if (a.is_object() && b.is_object()) {
            Json sub = DiffKey(a, b);
            // An empty result means that the keys agree, so the name is left out and two objects
            // of the same shape give {}.
            if (!sub.empty()) result[name] = std::move(sub);
        } else if (a.is_array() && b.is_array() && !a.empty() && !b.empty() && a.front().is_object() &&
                   b.front().is_object()) {
            Json sub = DiffKey(a.front(), b.front());
            if (!sub.empty()) result[name] = std::move(sub);
        }
    }
    for (auto it = right.begin(); it != right.end(); ++it)
        if (!left.contains(it.key())) result[it.key()] = "+";
    return result;
}

std::string JsonDiffAnalyzer::ToColoredString(const Json& obj) {
    std::string text = obj.dump(kIndent);
    std::string out;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        std::string_view line(text.data() + start, (nl == std::string::npos ? text.size() : nl) - start);
        const char* tag = EndsWithMarker(line, '+') ? "<color=magenta>" : EndsWithMarker(line, '-') ? "<color=cyan>" : "<color=white>";
        out += tag;
        out += line;
        out += "</color>\n";
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

Json& JsonDiffAnalyzer::ExcludeEssentialParam(Json& obj) {
    auto data = obj.find("data");
    if (data != obj.end() && data->is_object()) {
        // Erasing an absent key does nothing, so the fields may be present in part; obj itself is
        // changed and returned.
        for (const char* key : {"sessionid", "pwd", "shared_key", "url_update", "uid"}) data->erase(key);
    }
    return obj;
}

std::string JsonDiffAnalyzer::Normalize(std::string_view json) {
    return NormalizeObject(ParseObject(json)).dump(kIndent);
}

std::vector<JsonDiffAnalyzer::LineDiff> JsonDiffAnalyzer::DiffLineMode(std::string_view text1, std::string_view text2) {
    std::vector<std::string> a = SplitLinesKeepingBreaks(text1);
    std::vector<std::string> b = SplitLinesKeepingBreaks(text2);
    dtl::Diff<std::string> diff(a, b);
    diff.compose();

    std::vector<LineDiff> out;
    std::string deleted, inserted;
    // Deletions and insertions of a region are gathered apart and written out when an unchanged
    // line or the end is reached: lines a, b, c against a, x, c give Equal a, Delete b, Insert x,
    // Equal c.
    auto flushChanges = [&] {
        if (!deleted.empty()) out.push_back({Operation::Delete, std::move(deleted)});
        if (!inserted.empty()) out.push_back({Operation::Insert, std::move(inserted)});
        // A moved-from string has unspecified content, so both are emptied before the next region.
        deleted.clear();
        inserted.clear();
    };
    for (const auto& [line, info] : diff.getSes().getSequence()) {
        if (info.type == dtl::SES_DELETE) {
            deleted += line;
        } else if (info.type == dtl::SES_ADD) {
            inserted += line;
        } else {
            flushChanges();
            if (!out.empty() && out.back().operation == Operation::Equal) out.back().text += line;
            else out.push_back({Operation::Equal, line});
        }
    }
    flushChanges();
    return out;
}

std::string JsonDiffAnalyzer::Diff(std::string_view beforeJson, std::string_view afterJson) {
    std::string out;
    for (const auto& d : DiffLineMode(Normalize(beforeJson), Normalize(afterJson))) {
        switch (d.operation) {
            case Operation::Delete: out += "<color=cyan>"; break;
            case Operation::Insert: out += "<color=magenta>"; break;
            case Operation::Equal: out += "<color=white>"; break;
        }
        // Keeps the closing tag on the last line of the run; breaks between the run's lines stay.
        out += TrimLineBreaks(d.text);
        out += "</color>\n";
    }
    return out;
}

}  // namespace QV::Network
