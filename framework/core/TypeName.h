#pragma once
#include <string>
#include <string_view>

namespace QV {

// The full name of a type with '.' between namespaces ("Tarn.UserSaveData"), as stored keys and
// object names use it.
template <class T>
std::string FullTypeName() {
    std::string_view f = __PRETTY_FUNCTION__;
    // "... [with T = Tarn::UserSaveData; ...]"
    auto start = f.find("T = ");
    std::string_view name = start == std::string_view::npos ? f : f.substr(start + 4);
    auto end = name.find_first_of(";]");
    name = name.substr(0, end);
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out.push_back('.');
            ++i;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

}  // namespace QV
