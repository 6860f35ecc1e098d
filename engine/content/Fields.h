#pragma once
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

// A record, configuration asset or component is configurable from data when it lists its fields:
//
//     template <class V> void VisitFields(V& v) {
//         Base::VisitFields(v);          // inherited fields first
//         v("speed", speed_);
//         v("target", target_);
//     }
//
// A visitor is anything callable as v(const char* name, Field& field). The JSON reader and writer,
// the template loader and debug inspectors are all visitors; a visitor that does not know a field
// type can simply ignore it with a catch-all overload.

namespace detail {
struct FieldProbe {
    template <class F>
    void operator()(const char*, F&) {}
};
}  // namespace detail

template <class T>
concept HasFields = requires(T& t, detail::FieldProbe& v) { t.VisitFields(v); };

// Calls fn(name, field) for every field of `record`, in visiting order.
template <class T, class Fn>
    requires HasFields<T>
void ForEachField(T& record, Fn&& fn) {
    record.VisitFields(fn);
}

// The names of the fields of `record`, in visiting order.
template <class T>
    requires HasFields<T>
std::vector<std::string> FieldNames(T& record) {
    std::vector<std::string> names;
    ForEachField(record, [&](const char* name, auto&) { names.emplace_back(name); });
    return names;
}

}  // namespace Engine
