/*
 * Reads JSON files into documents and converts colors, rotations and rectangles between JSON and
 * fields. ReadJsonFile reads the bytes and ParseJson tries a fast reader before nlohmann's. The
 * codecs share a JsonReadContext whose path names the value being read; a reader that fails leaves
 * the path unpopped, at the place of the fault. Links to objects are recorded by Add and bound
 * only when Resolve is called.
 */
#include "tarn/engine/content/JsonRecord.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fmt/format.h>

#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/content/JsonParser.h"

namespace Engine {

namespace {

// Decides how PushKey writes a key: "speed" and "_a1" stand bare in a path, while "2nd", "max hp"
// and the empty key need quotes and brackets.
bool IsIdentifier(std::string_view key) {
    if (key.empty() || (key[0] >= '0' && key[0] <= '9')) return false;
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Names a type for error messages: the registry's name when there is one, else the demangled name
// without its "Engine::" prefix. The demangler allocates its result with malloc, hence the free;
// when it fails, the raw name is used.
std::string TypeName(const std::type_info& type) {
    if (auto* entry = ComponentRegistry::Instance().Find(std::type_index(type))) return entry->name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    if (name.rfind("Engine::", 0) == 0) name = name.substr(8);
    return name;
}

// Whole degrees that came back from a quaternion as 89.99999 are written as 90.
float TidyDegrees(float d) {
    // 89.9999 lies within 0.001 of 90 and becomes 90, while 89.99 is too far off and stays.
    float r = std::round(d);
    if (std::fabs(d - r) < 1e-3f) d = r;
    // Runs after the rounding, so 359.9999 becomes 360 and then 0. The comparison with -0 matches
    // both zeros and so removes the minus sign.
    if (d >= 360.f || d == -0.f) d = 0.f;
    return d;
}

}  // namespace

// ---- ObjectLinks ----

void ObjectLinks::Add(void* field, Bind bind, const std::type_info& type, std::string target, std::string jsonPath) {
    // The field is kept as a bare pointer, so the object that holds it must neither move nor be
    // destroyed before Resolve has run.
    links_.push_back(Link{field, bind, &type, std::move(target), std::move(jsonPath)});
}

// Stops at the first link that fails; the links before it stay bound. The list is not cleared, so
// another call binds every link again.
bool ObjectLinks::Resolve(Find find, void* scope, std::string& error) {
    for (auto& link : links_) {
        GameObject* target = find(scope, link.target);
        std::string where = link.jsonPath.empty() ? std::string() : link.jsonPath + ": ";
        if (!target) {
            error = where + "missing field target \"" + link.target + "\"";
            return false;
        }
        if (!link.bind(link.field, *target)) {
            error = where + "missing field target \"" + link.target + "\" (the object there has no " +
                    TypeName(*link.type) + ")";
            return false;
        }
    }
    return true;
}

// ---- JsonReadContext ----

bool JsonReadContext::Fail(std::string_view message) {
    error = path.empty() ? std::string(message) : path + ": " + std::string(message);
    return false;
}

// Returns the path's length before the key, which the caller hands to Pop, so pushes are undone in
// reverse order. Below "stats", the key "speed" gives stats.speed and "max hp" gives stats["max
// hp"].
std::size_t JsonReadContext::PushKey(std::string_view key) {
    std::size_t mark = path.size();
    if (IsIdentifier(key)) {
        if (!path.empty()) path += '.';
        path += key;
    } else {
        path += "[\"";
        path += key;
        path += "\"]";
    }
    return mark;
}

std::size_t JsonReadContext::PushIndex(std::size_t index) {
    std::size_t mark = path.size();
    path += '[';
    path += std::to_string(index);
    path += ']';
    return mark;
}

// ---- helpers ----

namespace detail {

std::string OutOfRange(long double value, long double lo, long double hi) {
    return fmt::format("{} is out of range ({} to {})", static_cast<double>(value), static_cast<double>(lo),
                       static_cast<double>(hi));
}

nlohmann::json ShortFloat(float f) {
    // JSON has no infinity or NaN, so these are written as null.
    if (!std::isfinite(f)) return nullptr;
    // The shortest text that reads back as the same float, so files show 0.1 and not 0.100000001.
    char buf[32];
#if defined(__cpp_lib_to_chars)
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    // The document stores doubles, so the short text is read back as one: 0.1f converted directly
    // would be 0.10000000149011612.
    double d = 0;
    std::from_chars(buf, res.ptr, d);
    return d;
#else
    // The browser's C++ library has no floating-point to_chars; fmt writes the same shortest text.
    *fmt::format_to_n(buf, sizeof buf - 1, "{}", f).out = '\0';
    return std::strtod(buf, nullptr);
#endif
}

// Climbs from the target to the root and joins the names in reverse, so Hand below Arm below the
// root gives "Arm/Hand". The root's own name is left out, and the root as target gives an empty
// path with true. On false, `out` is unchanged.
bool PathBelow(const Transform* root, const GameObject* target, std::string& out) {
    if (!root || !target) return false;
    std::vector<const std::string*> names;
    const Transform* t = target->transform();
    while (t && t != root) {
        names.push_back(&t->gameObject()->Name());
        t = t->parent();
    }
    // The climb passed the topmost parent without meeting the root, so the target is not below it.
    if (t != root) return false;
    out.clear();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += **it;
    }
    return true;
}

}  // namespace detail

// ---- built-in codecs ----

namespace {

// The caller must have checked that `j` is an array of at least `n` elements. When an element
// fails, its index stays on the path.
bool ReadNumbers(float* out, std::size_t n, const nlohmann::json& j, JsonReadContext& ctx) {
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t mark = ctx.PushIndex(i);
        if (!detail::ReadFloat(out[i], j[i], ctx)) return false;
        ctx.Pop(mark);
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool FieldCodec<Color>::Read(Color& out, const nlohmann::json& j, JsonReadContext& ctx) {
    static constexpr const char* kExpected = "expected a color: [r, g, b], [r, g, b, a] or \"#rrggbb\" / \"#rrggbbaa\"";
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return ctx.Fail(kExpected);
        float c[4] = {0, 0, 0, 1};
        // "#ff8000" has 7 characters, so i runs from 0 to 2 and gives 1, 128/255 and 0; the alpha
        // keeps its preset 1. With 9 characters a fourth pair replaces it.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return ctx.Fail(kExpected);
            c[i] = static_cast<float>(hi * 16 + lo) / 255.f;
        }
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return ctx.Fail(kExpected);
    // Three numbers leave the alpha at 1. `out` is assigned only after all of them were read, so a
    // bad element leaves the old color in place.
    float c[4] = {0, 0, 0, 1};
    if (!ReadNumbers(c, j.size(), j, ctx)) return false;
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
}

nlohmann::json FieldCodec<Color>::Write(const Color& c, const JsonWriteContext&) {
    return nlohmann::json::array(
        {detail::ShortFloat(c.r), detail::ShortFloat(c.g), detail::ShortFloat(c.b), detail::ShortFloat(c.a)});
}

bool FieldCodec<Quaternion>::Read(Quaternion& out, const nlohmann::json& j, JsonReadContext& ctx) {
    // Rotations are stored as three angles; an array with a quaternion's four components is
    // refused.
    if (!j.is_array() || j.size() != 3) return ctx.Fail("expected Euler angles in degrees [x, y, z]");
    float e[3];
    if (!ReadNumbers(e, 3, j, ctx)) return false;
    out = Euler(e[0], e[1], e[2]);
    return true;
}

nlohmann::json FieldCodec<Quaternion>::Write(const Quaternion& q, const JsonWriteContext&) {
    Vector3 e = EulerAngles(q);
    return nlohmann::json::array({detail::ShortFloat(TidyDegrees(e.x)), detail::ShortFloat(TidyDegrees(e.y)),
                                  detail::ShortFloat(TidyDegrees(e.z))});
}

bool FieldCodec<Rect>::Read(Rect& out, const nlohmann::json& j, JsonReadContext& ctx) {
    if (!j.is_array() || j.size() != 4) return ctx.Fail("expected a rectangle [x, y, width, height]");
    float v[4];
    if (!ReadNumbers(v, 4, j, ctx)) return false;
    out = Rect{v[0], v[1], v[2], v[3]};
    return true;
}

nlohmann::json FieldCodec<Rect>::Write(const Rect& r, const JsonWriteContext&) {
    return nlohmann::json::array({detail::ShortFloat(r.x), detail::ShortFloat(r.y), detail::ShortFloat(r.width),
                                  detail::ShortFloat(r.height)});
}

// ---- files ----

namespace {
std::string ParseMessage(const nlohmann::json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the tag.
    std::string m = e.what();
    // The leading bracket is checked too, so that a message without a tag but with "] " somewhere
    // in its text is not cut.
    if (auto p = m.find("] "); p != std::string::npos && m.front() == '[') m = m.substr(p + 2);
    return m;
}
}  // namespace

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error) {
    // A refusal is not yet an error, because the fast reader also declines some valid text. It may
    // leave `out` half filled; a successful parse below replaces that, but after a false result
    // `out` must not be used.
    if (detail::TryParseJson(text, out)) return true;
    try {
        out = nlohmann::json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
        return true;
    } catch (const nlohmann::json::exception& e) {
        // Not only syntax: a number too large for a double is an out_of_range error of the parser.
        error = ParseMessage(e);
        return false;
    }
}

namespace {

// The whole of a regular file, opened once and sized by its descriptor: start-up reads some
// hundred of these files. `missing` or `notAFile` tell why there is none; else it could not be read.
bool ReadRegularFile(const std::string& file, std::string& text, bool& missing, bool& notAFile) {
    missing = notAFile = false;
    // Not blocking: a pipe in the file's place is refused below instead of waiting for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Told apart as before the file was opened: a missing file (or folder on its way) is
        // "not found", one that exists but cannot be opened "cannot be read".
        std::error_code ec;
        const auto status = std::filesystem::status(file, ec);
        // A status that cannot be obtained, as for a file in a folder closed to this user, also
        // counts as missing.
        missing = ec || !std::filesystem::exists(status);
        notAFile = !missing && !std::filesystem::is_regular_file(status);
        return false;
    }
    // Asking the descriptor instead of the path makes sure that the file checked is the one being
    // read, even if the path is replaced meanwhile.
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        notAFile = true;
        ok = false;
    }
    if (ok) {
        // One byte more than its size, so that a single read also shows the end.
        text.resize(static_cast<std::size_t>(st.st_size) + 1);
        std::size_t used = 0;
        for (;;) {
            // A full buffer must grow before the next read, since a read of zero bytes returns 0
            // and would pass for the end of the file. A 100-byte file gets 101 bytes: one read can
            // take 100, and the next finds the end without growing. The spare byte also keeps an
            // empty file's buffer above zero, where doubling would gain nothing.
            if (used == text.size()) text.resize(text.size() * 2);
            const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            used += static_cast<std::size_t>(n);
        }
        text.resize(used);
    }
    ::close(fd);
    return ok;
}

}  // namespace

bool ReadJsonFile(const std::string& file, nlohmann::json& out, std::string& error) {
    std::string text;
    bool missing = false, notAFile = false;
    if (!ReadRegularFile(file, text, missing, notAFile)) {
        error = file + (missing ? ": file not found" : notAFile ? ": not a file" : ": cannot be read");
        return false;
    }
    // The parser's text goes into its own string so that the file's name can be put in front of
    // it.
    std::string message;
    if (!ParseJson(text, out, message)) {
        error = file + ": " + message;
        return false;
    }
    return true;
}

}  // namespace Engine
