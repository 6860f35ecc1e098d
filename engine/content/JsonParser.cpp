#include "tarn/engine/content/JsonParser.h"

// Blanks and plain runs of strings are scanned with SSE2 where every processor of the target has it.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Engine::detail {

namespace {

constexpr std::size_t kMaxDepth = 256;

using Json = nlohmann::json;

// Turns the reader's events into the document nlohmann's parser would make of the text; the later of
// two equal keys counts. Returning false stops the reader.
class DocumentBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DocumentBuilder> {
public:
    explicit DocumentBuilder(Json& root) : root_(root) {}

    // Numbers arrive as their text (the reader's own conversion goes wrong near the ends of a
    // double's range); no other event is expected.
    bool Default() { return false; }

    bool Null() { return Put(nullptr); }
    bool Bool(bool b) { return Put(b); }

    // As nlohmann's parser: a whole number is unsigned when it has no sign, signed with one, when it
    // fits; a double otherwise, and past a double's range it is that parser's error to word.
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        const char* end = s + n;
        if (std::find_if(s, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
            if (*s == '-') {
                std::int64_t v = 0;
                if (const auto r = std::from_chars(s, end, v); r.ec == std::errc() && r.ptr == end)
                    return Put(static_cast<Json::number_integer_t>(v));
            } else {
                std::uint64_t v = 0;
                if (const auto r = std::from_chars(s, end, v); r.ec == std::errc() && r.ptr == end)
                    return Put(static_cast<Json::number_unsigned_t>(v));
            }
        }
        double d = 0;
        return ToDouble(s, end, d) && std::isfinite(d) && Put(static_cast<Json::number_float_t>(d));
    }

    bool String(const char* s, rapidjson::SizeType n, bool) { return Utf8(s, n) && Put(std::string(s, n)); }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        if (!Utf8(s, n)) return false;
        key_ = &open_.back()->get_ref<Json::object_t&>()[std::string(s, n)];
        return true;
    }

    bool StartObject() { return Open(Json::object()); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(Json::array()); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

private:
    // Where the next value goes: the root, the end of the open array, or the open object's last key.
    Json& Slot() {
        if (open_.empty()) return root_;
        Json& top = *open_.back();
        if (top.is_array()) return top.get_ref<Json::array_t&>().emplace_back();
        return *key_;
    }

    template <class T>
    bool Put(T&& value) {
        Slot() = std::forward<T>(value);
        return true;
    }

    // Deep nesting is left to nlohmann's parser, which takes any depth.
    bool Open(Json&& empty) {
        if (open_.size() >= kMaxDepth) return false;
        Json& slot = Slot();
        slot = std::move(empty);
        open_.push_back(&slot);
        return true;
    }

    bool Close() {
        open_.pop_back();
        return true;
    }

    // The reader is not asked to check UTF-8 (that would take it off its quick path for plain runs):
    // strings with a byte past ASCII are checked here, once written out, which also catches an
    // escaped low surrogate without its high half ("\udc00"), written out as bytes that are not UTF-8.
    static bool Utf8(const char* s, std::size_t n) {
        const char* end = s + n;
        const char* p = std::find_if(s, end, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        if (p == end) return true;
        rapidjson::MemoryStream in(p, static_cast<std::size_t>(end - p));
        Discard out;
        while (in.Tell() < static_cast<std::size_t>(end - p))
            if (!rapidjson::UTF8<>::Validate(in, out)) return false;
        return true;
    }

    // Where the check's copy goes.
    struct Discard {
        void Put(char) {}
    };

    static bool ToDouble(const char* first, const char* last, double& d) {
#if defined(__GLIBCXX__)
        const auto r = std::from_chars(first, last, d);
        return r.ec == std::errc() && r.ptr == last;
#else
        // The browser's C++ library has no from_chars for doubles: strtod, in the "C" locale only
        // (elsewhere its decimal point may not be '.').
        const std::size_t n = static_cast<std::size_t>(last - first);
        char buffer[64];
        if (n >= sizeof buffer || std::localeconv()->decimal_point[0] != '.') return false;
        std::memcpy(buffer, first, n);
        buffer[n] = '\0';
        errno = 0;
        char* end = nullptr;
        d = std::strtod(buffer, &end);
        return errno == 0 && end == buffer + n;
#endif
    }

    Json& root_;
    std::vector<Json*> open_;
    Json* key_ = nullptr;
};

}  // namespace

bool TryParseJson(std::string_view text, nlohmann::json& out) {
    // The reader works in place on a copy that ends in NUL: strings and numbers are then read where
    // they stand. Its SSE2 scans load whole aligned 16-byte blocks, so the copy has room for the
    // block that holds the NUL.
    std::string buffer;
    buffer.reserve(text.size() + 16);
    buffer.assign(text);
    buffer.append(15, '\0');
    // Comments as nlohmann's parser takes them, numbers as text. A byte-order mark, a number the
    // reader finds too large and other rare forms are errors here.
    constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseCommentsFlag | rapidjson::kParseNumbersAsStringsFlag;
    rapidjson::InsituStringStream stream(buffer.data());
    DocumentBuilder builder(out);
    rapidjson::Reader reader;
    if (reader.Parse<kFlags>(stream, builder).IsError()) return false;
    // The reader takes a NUL byte for the end of the text; whatever follows one is not JSON.
    return stream.Tell() == text.size();
}

}  // namespace Engine::detail
