#pragma once
#include <string>
#include <string_view>

// Outside every namespace on purpose: the compiler writes a type in a function's pretty name
// relative to the namespace the function stands in, so a probe inside QV would name
// QV::Network::NetworkSaveData as "Network::NetworkSaveData".
template <class T>
constexpr std::string_view QVTypeNameProbe() {
    return __PRETTY_FUNCTION__;
}

namespace QV {

// The full name of a type with '.' between namespaces ("Tarn.UserSaveData",
// "QV.Network.NetworkSaveData"), as stored keys and object names use it.
template <class T>
std::string FullTypeName() {
    std::string_view f = QVTypeNameProbe<T>();
    // GCC: "... [with T = QV::Network::NetworkSaveData; ...]"; Clang: "... [T = QV::Network::NetworkSaveData]"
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
