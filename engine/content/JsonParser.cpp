#include "tarn/engine/content/JsonParser.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace Engine::detail {

namespace {

constexpr int kMaxDepth = 256;

class Parser {
public:
    explicit Parser(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool Document(nlohmann::json& out) {
        if (!SkipSpace() || p_ == end_) return false;
        if (!Value(out, 0)) return false;
        return SkipSpace() && p_ == end_;
    }

private:
    // Blanks and comments; false on an unfinished comment or a lone '/'.
    bool SkipSpace() {
        while (p_ != end_) {
            const char c = *p_;
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                ++p_;
            } else if (c == '/') {
                if (end_ - p_ < 2) return false;
                if (p_[1] == '/') {
                    p_ += 2;
                    while (p_ != end_ && *p_ != '\n' && *p_ != '\r') ++p_;
                } else if (p_[1] == '*') {
                    p_ += 2;
                    for (;;) {
                        if (end_ - p_ < 2) return false;
                        if (p_[0] == '*' && p_[1] == '/') break;
                        ++p_;
                    }
                    p_ += 2;
                } else {
                    return false;
                }
            } else {
                break;
            }
        }
        return true;
    }

    bool Value(nlohmann::json& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return Object(out, depth + 1);
            case '[': return Array(out, depth + 1);
            case '"': {
                std::string s;
                if (!String(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't': return Word("true", 4) && (out = true, true);
            case 'f': return Word("false", 5) && (out = false, true);
            case 'n': return Word("null", 4) && (out = nullptr, true);
            default: return Number(out);
        }
    }

    bool Word(const char* word, std::ptrdiff_t n) {
        if (end_ - p_ < n || std::string_view(p_, static_cast<std::size_t>(n)) != std::string_view(word, static_cast<std::size_t>(n)))
            return false;
        p_ += n;
        return true;
    }

    bool Object(nlohmann::json& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;
        out = nlohmann::json::object();
        auto& object = out.get_ref<nlohmann::json::object_t&>();
        if (!SkipSpace()) return false;
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        std::string key;
        for (;;) {
            if (p_ == end_ || *p_ != '"') return false;
            key.clear();
            if (!String(key) || !SkipSpace() || p_ == end_ || *p_ != ':') return false;
            ++p_;
            if (!SkipSpace()) return false;
            // A repeated key takes the later value, as nlohmann's parser does.
            nlohmann::json& slot = object[key];
            if (!Value(slot, depth) || !SkipSpace() || p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                if (!SkipSpace()) return false;
                continue;
            }
            if (*p_ != '}') return false;
            ++p_;
            return true;
        }
    }

    bool Array(nlohmann::json& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;
        out = nlohmann::json::array();
        auto& array = out.get_ref<nlohmann::json::array_t&>();
        if (!SkipSpace()) return false;
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            array.emplace_back();
            if (!Value(array.back(), depth) || !SkipSpace() || p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                if (!SkipSpace()) return false;
                continue;
            }
            if (*p_ != ']') return false;
            ++p_;
            return true;
        }
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool Hex4(std::uint32_t& value) {
        if (end_ - p_ < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = Hex(p_[i]);
            if (h < 0) return false;
            value = value * 16 + static_cast<std::uint32_t>(h);
        }
        p_ += 4;
        return true;
    }

    static void AppendUtf8(std::string& s, std::uint32_t cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // One UTF-8 sequence of two to four bytes at p_ (RFC 3629: no overlong forms, no surrogates,
    // nothing above U+10FFFF); its length, or 0.
    std::ptrdiff_t Utf8Length() const {
        const auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
        const auto in = [&](std::ptrdiff_t i, unsigned lo, unsigned hi) { return i < end_ - p_ && byte(i) >= lo && byte(i) <= hi; };
        const unsigned lead = byte(0);
        if (lead >= 0xC2 && lead <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
        if (lead >= 0xE0 && lead <= 0xEF) {
            const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80, hi = lead == 0xED ? 0x9F : 0xBF;
            return in(1, lo, hi) && in(2, 0x80, 0xBF) ? 3 : 0;
        }
        if (lead >= 0xF0 && lead <= 0xF4) {
            const unsigned lo = lead == 0xF0 ? 0x90 : 0x80, hi = lead == 0xF4 ? 0x8F : 0xBF;
            return in(1, lo, hi) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        }
        return 0;
    }

    // A string at the opening quote, appended to `s`.
    bool String(std::string& s) {
        ++p_;
        for (;;) {
            const char* run = p_;
            while (p_ != end_) {
                const auto c = static_cast<unsigned char>(*p_);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++p_;
            }
            s.append(run, static_cast<std::size_t>(p_ - run));
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const std::ptrdiff_t n = Utf8Length();
                if (n == 0) return false;
                s.append(p_, static_cast<std::size_t>(n));
                p_ += n;
                continue;
            }
            // A backslash.
            if (end_ - p_ < 2) return false;
            const char e = p_[1];
            p_ += 2;
            switch (e) {
                case '"': s += '"'; break;
                case '\\': s += '\\'; break;
                case '/': s += '/'; break;
                case 'b': s += '\b'; break;
                case 'f': s += '\f'; break;
                case 'n': s += '\n'; break;
                case 'r': s += '\r'; break;
                case 't': s += '\t'; break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!Hex4(cp)) return false;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        std::uint32_t low = 0;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(s, cp);
                    break;
                }
                default: return false;
            }
        }
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?: a whole number as the unsigned kind when it is
    // not negative, else the signed kind, when it fits; otherwise (and with a fraction or exponent)
    // a double.
    bool Number(nlohmann::json& out) {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        auto digit = [&] { return p_ != end_ && *p_ >= '0' && *p_ <= '9'; };
        if (!digit()) return false;
        if (*p_ == '0') {
            ++p_;
        } else {
            while (digit()) ++p_;
        }
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            whole = false;
            ++p_;
            if (!digit()) return false;
            while (digit()) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digit()) return false;
            while (digit()) ++p_;
        }
        if (whole) {
            if (negative) {
                std::int64_t v = 0;
                const auto r = std::from_chars(start, p_, v);
                if (r.ec == std::errc() && r.ptr == p_) {
                    out = static_cast<nlohmann::json::number_integer_t>(v);
                    return true;
                }
            } else {
                std::uint64_t v = 0;
                const auto r = std::from_chars(start, p_, v);
                if (r.ec == std::errc() && r.ptr == p_) {
                    out = static_cast<nlohmann::json::number_unsigned_t>(v);
                    return true;
                }
            }
        }
        double d = 0;
        // Out of a double's range (either way) is left to nlohmann's parser, which says what it makes of it.
        if (!ToDouble(start, p_, d) || !std::isfinite(d)) return false;
        out = static_cast<nlohmann::json::number_float_t>(d);
        return true;
    }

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

    const char* p_;
    const char* end_;
};

}  // namespace

bool TryParseJson(std::string_view text, nlohmann::json& out) {
    // A byte-order mark is left to nlohmann's parser, which skips it.
    if (!text.empty() && static_cast<unsigned char>(text[0]) == 0xEF) return false;
    return Parser(text).Document(out);
}

}  // namespace Engine::detail
