#pragma once
#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "tarn/engine/content/Fields.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Time.h"

// Records <-> JSON through their field visitors.
//
// Field types: bool, integers (range-checked), float, double, std::string, enums (their integer
// value), Vector2/3/4, Vector2Int (and other glm vectors), Quaternion (Euler degrees [x, y, z]),
// Color ([r, g, b], [r, g, b, a] in 0..1, "#rrggbb" or "#rrggbbaa"), Rect ([x, y, width, height]),
// nlohmann::json (kept as it is), std::vector<T>, std::map<std::string, T>, std::optional<T>
// (null = empty), nested records (types with VisitFields), std::shared_ptr<T> (an asset, written
// as its address and loaded through Engine::Assets) and Engine::Ref<T> (an object of the same
// template, written as a path from the template's root). Other types can take part by
// specialising Engine::FieldCodec<T>.
//
// A key missing from the JSON keeps the member's current value, so data files list only what they
// change. A value of the wrong type is an error that names its JSON path
// ("stages[3].WantItems[0].Count: expected an integer").

namespace Engine {

class Template;

struct JsonReadOptions {
    // Game data files are read strictly: a key the record does not have is an error, since a typo
    // would otherwise silently keep the default. Messages from peers may carry extra keys.
    bool rejectUnknownFields = false;
};

// Object references (Ref<T> fields) met while reading a template or scene. They are bound once the
// whole tree exists, so a field may point at an object described later in the file.
class ObjectLinks {
public:
    // Sets the field to the matching part of `target`; false when `target` lacks it.
    using Bind = bool (*)(void* field, GameObject& target);
    using Find = GameObject* (*)(void* scope, std::string_view path);

    void Add(void* field, Bind bind, const std::type_info& type, std::string target, std::string jsonPath);
    // Binds every field; `find` maps a path to an object (null: no such object). On failure
    // `error` names the first field that could not be bound ("<json path>: missing field target ...").
    bool Resolve(Find find, void* scope, std::string& error);
    bool Empty() const { return links_.empty(); }
    void Clear() { links_.clear(); }

private:
    struct Link {
        void* field;
        Bind bind;
        const std::type_info* type;
        std::string target;
        std::string jsonPath;
    };
    std::vector<Link> links_;
};

// Where a read is in the document, and what went wrong.
class JsonReadContext {
public:
    explicit JsonReadContext(JsonReadOptions options = {}, ObjectLinks* links = nullptr, std::string basePath = {})
        : options(options), links(links), path(std::move(basePath)) {}

    JsonReadOptions options;
    ObjectLinks* links;  // null outside templates and scenes
    std::string path;    // JSON path of the value being read
    std::string error;   // "<path>: <message>" after a failure

    bool Fail(std::string_view message);
    std::size_t PushKey(std::string_view key);
    std::size_t PushIndex(std::size_t index);
    void Pop(std::size_t mark) { path.resize(mark); }
};

struct JsonWriteContext {
    // Object references are written as paths below this transform (null: written as null).
    const Transform* root = nullptr;
};

// A configuration asset may refuse values that read well but that it never allows (a kind that
// does not exist, a negative count): `bool CheckValues(std::string& error) const`, run once it has
// been read, sets `error` to "<json path>: <why>" and returns false.
template <class T>
concept HasValueCheck = requires(const T& t, std::string& error) {
    { t.CheckValues(error) } -> std::same_as<bool>;
};

// Specialise for a field type of your own:
//   template <> struct Engine::FieldCodec<Curve> {
//       static bool Read(Curve&, const nlohmann::json&, JsonReadContext&);  // ctx.Fail(...) on error
//       static nlohmann::json Write(const Curve&, const JsonWriteContext&);
//   };
template <class T>
struct FieldCodec;

template <class T>
concept HasFieldCodec = requires(T& v, const nlohmann::json& j, JsonReadContext& r, const JsonWriteContext& w) {
    { FieldCodec<T>::Read(v, j, r) } -> std::same_as<bool>;
    { FieldCodec<T>::Write(std::as_const(v), w) } -> std::convertible_to<nlohmann::json>;
};

template <>
struct FieldCodec<Color> {
    static bool Read(Color& out, const nlohmann::json& j, JsonReadContext& ctx);
    static nlohmann::json Write(const Color& c, const JsonWriteContext&);
    static nlohmann::json Schema();  // JsonSchema.cpp
};
template <>
struct FieldCodec<Quaternion> {
    static bool Read(Quaternion& out, const nlohmann::json& j, JsonReadContext& ctx);
    static nlohmann::json Write(const Quaternion& q, const JsonWriteContext&);
    static nlohmann::json Schema();  // JsonSchema.cpp
};
template <>
struct FieldCodec<Rect> {
    static bool Read(Rect& out, const nlohmann::json& j, JsonReadContext& ctx);
    static nlohmann::json Write(const Rect& r, const JsonWriteContext&);
    static nlohmann::json Schema();  // JsonSchema.cpp
};

// ---- the reader and writer ----

template <class T>
bool ReadValue(T& out, const nlohmann::json& j, JsonReadContext& ctx);
template <class J = nlohmann::json, class T>
J WriteValue(const T& value, const JsonWriteContext& ctx = {});

// Reads `j` into `out`. On failure `out` is left as it was (for copyable types) and `error` names
// the JSON path of the first bad value.
template <class T>
bool FromJson(T& out, const nlohmann::json& j, std::string& error, const JsonReadOptions& options = {});
// The JSON form of `value`. ToJson<nlohmann::ordered_json>(record) keeps fields in visiting order
// (inherited first), as a wire format may want.
template <class J = nlohmann::json, class T>
J ToJson(const T& value, const JsonWriteContext& ctx = {}) { return WriteValue<J>(value, ctx); }

namespace detail {

template <class>
inline constexpr bool kAlwaysFalse = false;

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsStringMap : std::false_type {};
template <class T, class C, class A> struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsGlmVec : std::false_type {};
template <glm::length_t N, class E, glm::qualifier Q>
struct IsGlmVec<glm::vec<N, E, Q>> : std::true_type {
    static constexpr int size = N;
    using Elem = E;
};

// Loading of assets named by address (implemented by Engine::Assets).
using AssetFactory = std::shared_ptr<void> (*)(const std::string& file, std::string& error);
std::shared_ptr<void> LoadAddressed(const std::string& address, const std::type_info& type, AssetFactory factory,
                                    std::string& error);
// The address an asset was loaded from, or "" when it was not loaded by address.
std::string AddressOf(const void* asset);
template <class T>
std::shared_ptr<void> MakeAsset(const std::string& file, std::string& error);

// The path of `target` below `root` ("" for the root itself); false when it is not below it.
bool PathBelow(const Transform* root, const GameObject* target, std::string& out);

std::string OutOfRange(long double value, long double lo, long double hi);
nlohmann::json ShortFloat(float f);

// std::in_range refuses character types; fields of type char are integers here too.
template <class I>
bool InRange(std::int64_t v) {
    if constexpr (std::is_signed_v<I>)
        return v >= static_cast<std::int64_t>(std::numeric_limits<I>::min()) &&
               v <= static_cast<std::int64_t>(std::numeric_limits<I>::max());
    else
        return v >= 0 && static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(std::numeric_limits<I>::max());
}
template <class I>
bool InRange(std::uint64_t v) {
    return v <= static_cast<std::uint64_t>(std::numeric_limits<I>::max());
}

template <class I>
bool ReadInteger(I& out, const nlohmann::json& j, JsonReadContext& ctx) {
    constexpr auto lo = std::numeric_limits<I>::min();
    constexpr auto hi = std::numeric_limits<I>::max();
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        if (!InRange<I>(v)) return ctx.Fail(OutOfRange(static_cast<long double>(v), lo, hi));
        out = static_cast<I>(v);
        return true;
    }
    if (j.is_number_integer()) {
        auto v = j.get<std::int64_t>();
        if (!InRange<I>(v)) return ctx.Fail(OutOfRange(static_cast<long double>(v), lo, hi));
        out = static_cast<I>(v);
        return true;
    }
    if (j.is_number_float()) {
        // 3.0 is accepted as 3: editors and scripts write whole numbers that way.
        double d = j.get<double>();
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9007199254740992.0) {
            auto v = static_cast<std::int64_t>(d);
            if (!InRange<I>(v)) return ctx.Fail(OutOfRange(d, lo, hi));
            out = static_cast<I>(v);
            return true;
        }
    }
    return ctx.Fail("expected an integer");
}

template <class F>
bool ReadFloat(F& out, const nlohmann::json& j, JsonReadContext& ctx) {
    if (!j.is_number()) return ctx.Fail("expected a number");
    double d = j.get<double>();
    if constexpr (std::is_same_v<F, float>) {
        if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
            return ctx.Fail(OutOfRange(d, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max()));
    }
    out = static_cast<F>(d);
    return true;
}

template <class T>
bool ReadRecord(T& out, const nlohmann::json& j, JsonReadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected an object");
    bool ok = true;
    std::size_t matched = 0;
    auto reader = [&](const char* name, auto& field) {
        if (!ok) return;
        auto it = j.find(name);
        if (it == j.end()) return;
        ++matched;
        std::size_t mark = ctx.PushKey(name);
        ok = ReadValue(field, *it, ctx);
        if (ok) ctx.Pop(mark);
    };
    out.VisitFields(reader);
    if (!ok) return false;
    if (ctx.options.rejectUnknownFields && matched < j.size()) {
        std::vector<std::string> names = FieldNames(out);
        for (auto& [key, value] : j.items()) {
            bool known = false;
            for (auto& n : names) known = known || n == key;
            if (!known) {
                ctx.PushKey(key);
                return ctx.Fail("unknown field");
            }
        }
    }
    return true;
}

template <class T>
bool BindRef(void* field, GameObject& target) {
    auto& ref = *static_cast<Ref<T>*>(field);
    if constexpr (std::is_same_v<T, GameObject>) {
        ref = Ref<T>(&target);
    } else if constexpr (std::is_same_v<T, Transform>) {
        ref = Ref<T>(target.transform());
    } else {
        T* c = target.GetComponent<T>();
        if (!c) return false;
        ref = Ref<T>(c);
    }
    return true;
}

template <class T>
const GameObject* RefObject(const Ref<T>& ref) {
    T* p = ref.Get();
    if (!p) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) return p;
    else if constexpr (std::is_base_of_v<Component, T>) return p->gameObject();
    else if (auto* go = dynamic_cast<GameObject*>(p)) return go;
    else if (auto* c = dynamic_cast<Component*>(p)) return c->gameObject();
    return nullptr;
}

}  // namespace detail

template <class T>
bool ReadValue(T& out, const nlohmann::json& j, JsonReadContext& ctx) {
    using namespace detail;
    if constexpr (HasFieldCodec<T>) {
        return FieldCodec<T>::Read(out, j, ctx);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return ctx.Fail("expected true or false");
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> v{};
        if (!ReadInteger(v, j, ctx)) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return ReadInteger(out, j, ctx);
    } else if constexpr (std::is_floating_point_v<T>) {
        return ReadFloat(out, j, ctx);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return ctx.Fail("expected a string");
        out = j.get_ref<const std::string&>();
        return true;
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
        out = j;
        return true;
    } else if constexpr (IsGlmVec<T>::value) {
        constexpr int n = IsGlmVec<T>::size;
        using E = typename IsGlmVec<T>::Elem;
        constexpr bool integral = std::is_integral_v<E>;
        if (!j.is_array() || j.size() != static_cast<std::size_t>(n))
            return ctx.Fail(integral ? "expected an array of " + std::to_string(n) + " integers"
                                     : "expected an array of " + std::to_string(n) + " numbers");
        T v = out;
        for (int i = 0; i < n; ++i) {
            std::size_t mark = ctx.PushIndex(static_cast<std::size_t>(i));
            bool ok;
            if constexpr (integral) ok = ReadInteger(v[i], j[static_cast<std::size_t>(i)], ctx);
            else ok = ReadFloat(v[i], j[static_cast<std::size_t>(i)], ctx);
            if (!ok) return false;
            ctx.Pop(mark);
        }
        out = v;
        return true;
    } else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        if (!j.is_array()) return ctx.Fail("expected an array");
        out.clear();
        // Sized first and read in place: object references remember where their field lives.
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            std::size_t mark = ctx.PushIndex(i);
            if constexpr (std::is_same_v<E, bool>) {
                bool b = false;
                if (!ReadValue(b, j[i], ctx)) return false;
                out[i] = b;
            } else {
                if (!ReadValue(out[i], j[i], ctx)) return false;
            }
            ctx.Pop(mark);
        }
        return true;
    } else if constexpr (IsStringMap<T>::value) {
        if (!j.is_object()) return ctx.Fail("expected an object");
        out.clear();
        for (auto& [key, value] : j.items()) {
            std::size_t mark = ctx.PushKey(key);
            if (!ReadValue(out[key], value, ctx)) return false;
            ctx.Pop(mark);
        }
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!out) out.emplace();
        return ReadValue(*out, j, ctx);
    } else if constexpr (IsSharedPtr<T>::value) {
        using A = std::remove_const_t<typename T::element_type>;
        if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
            out.reset();
            return true;
        }
        if (!j.is_string()) return ctx.Fail("expected an asset address");
        if constexpr (std::is_base_of_v<Component, A>) {
            return ctx.Fail("a component is not an asset; reference a Template and instantiate it");
        } else {
            const std::string& address = j.get_ref<const std::string&>();
            std::string error;
            auto asset = LoadAddressed(address, typeid(A), &MakeAsset<A>, error);
            if (!asset) return ctx.Fail("cannot load \"" + address + "\": " + error);
            out = std::static_pointer_cast<A>(asset);
            return true;
        }
    } else if constexpr (IsRef<T>::value) {
        using O = typename IsRef<T>::Target;
        if (j.is_null()) {
            out.Reset();
            return true;
        }
        if (!j.is_string()) return ctx.Fail("expected an object path");
        if (!ctx.links) return ctx.Fail("object references can only be set inside a template or scene");
        ctx.links->Add(&out, &BindRef<O>, typeid(O), j.get<std::string>(), ctx.path);
        return true;
    } else if constexpr (HasFields<T>) {
        return ReadRecord(out, j, ctx);
    } else {
        static_assert(kAlwaysFalse<T>, "this field type cannot be read from JSON; give it VisitFields or a FieldCodec");
        return false;
    }
}

template <class J, class T>
J WriteValue(const T& v, const JsonWriteContext& ctx) {
    using namespace detail;
    if constexpr (HasFieldCodec<T>) {
        return J(FieldCodec<T>::Write(v, ctx));
    } else if constexpr (std::is_same_v<T, bool>) {
        return J(v);
    } else if constexpr (std::is_enum_v<T>) {
        return J(static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (std::is_integral_v<T>) {
        return J(v);
    } else if constexpr (std::is_same_v<T, float>) {
        return J(ShortFloat(v));
    } else if constexpr (std::is_floating_point_v<T>) {
        return std::isfinite(v) ? J(static_cast<double>(v)) : J(nullptr);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return J(v);
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
        return J(v);
    } else if constexpr (IsGlmVec<T>::value) {
        J a = J::array();
        for (int i = 0; i < IsGlmVec<T>::size; ++i) a.push_back(WriteValue<J>(v[i], ctx));
        return a;
    } else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        J a = J::array();
        for (const auto& e : v) a.push_back(WriteValue<J, E>(e, ctx));
        return a;
    } else if constexpr (IsStringMap<T>::value) {
        J o = J::object();
        for (const auto& [key, value] : v) o[key] = WriteValue<J>(value, ctx);
        return o;
    } else if constexpr (IsOptional<T>::value) {
        return v ? WriteValue<J>(*v, ctx) : J(nullptr);
    } else if constexpr (IsSharedPtr<T>::value) {
        if (!v) return J(nullptr);
        std::string address = AddressOf(static_cast<const void*>(v.get()));
        return address.empty() ? J(nullptr) : J(address);
    } else if constexpr (IsRef<T>::value) {
        const GameObject* go = RefObject(v);
        std::string path;
        if (!go || !PathBelow(ctx.root, go, path)) return J(nullptr);
        return J(path);
    } else if constexpr (HasFields<T>) {
        J o = J::object();
        auto writer = [&](const char* name, const auto& field) { o[name] = WriteValue<J>(field, ctx); };
        ForEachField(const_cast<T&>(v), writer);
        return o;
    } else {
        static_assert(kAlwaysFalse<T>, "this field type cannot be written as JSON; give it VisitFields or a FieldCodec");
        return J();
    }
}

template <class T>
bool FromJson(T& out, const nlohmann::json& j, std::string& error, const JsonReadOptions& options) {
    JsonReadContext ctx(options);
    if constexpr (std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>) {
        T copy = out;
        if (!ReadValue(copy, j, ctx)) {
            error = std::move(ctx.error);
            return false;
        }
        out = std::move(copy);
        return true;
    } else {
        if (!ReadValue(out, j, ctx)) {
            error = std::move(ctx.error);
            return false;
        }
        return true;
    }
}

// ---- files as assets ----

bool ReadJsonFile(const std::string& file, nlohmann::json& out, std::string& error);
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error);

namespace detail {
std::shared_ptr<Template> ReadTemplateFile(const std::string& file, std::string& error);

// How a file becomes an asset of type T when no loader is registered for T: templates are parsed,
// records (configuration assets) are read strictly into a new T, JSON is kept as a document.
template <class T>
std::shared_ptr<void> MakeAsset(const std::string& file, std::string& error) {
    if constexpr (std::is_same_v<T, Template>) {
        return ReadTemplateFile(file, error);
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
        auto doc = std::make_shared<nlohmann::json>();
        if (!ReadJsonFile(file, *doc, error)) return nullptr;
        return doc;
    } else if constexpr (HasFields<T> && std::is_default_constructible_v<T>) {
        nlohmann::json doc;
        if (!ReadJsonFile(file, doc, error)) return nullptr;
        auto asset = std::make_shared<T>();
        JsonReadContext ctx(JsonReadOptions{true});
        if (!ReadValue(*asset, doc, ctx)) {
            error = file + ": " + ctx.error;
            return nullptr;
        }
        if constexpr (HasValueCheck<T>) {
            std::string why;
            if (!std::as_const(*asset).CheckValues(why)) {
                error = file + ": " + why;
                return nullptr;
            }
        }
        return asset;
    } else {
        error = file + ": no loader is registered for this asset type";
        return nullptr;
    }
}
}  // namespace detail

}  // namespace Engine
