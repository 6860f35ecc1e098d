#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

// Vectors written by one build (desktop or browser) and read by the other, committed in
// tests/vectors as <kind>-<build>.json. Each build's disabled case `*WriteThisBuildsVector` writes
// its own file: run it with --gtest_also_run_disabled_tests --gtest_filter='*WriteThisBuildsVector'.
namespace CrossBuild {

inline std::string ThisBuild() {
#ifdef __EMSCRIPTEN__
    return "browser";
#else
    return "desktop";
#endif
}

inline std::filesystem::path VectorDir() { return std::filesystem::path(TARN_SOURCE_DIR) / "tests" / "vectors"; }

struct Vector {
    std::string file;
    nlohmann::json value;
};

// Every committed vector of one kind, in file name order.
inline std::vector<Vector> Read(const std::string& kind) {
    std::vector<Vector> out;
    for (const auto& entry : std::filesystem::directory_iterator(VectorDir())) {
        std::string name = entry.path().filename().string();
        if (name.rfind(kind + "-", 0) != 0 || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        out.push_back({name, nlohmann::json::parse(in)});
    }
    std::sort(out.begin(), out.end(), [](const Vector& a, const Vector& b) { return a.file < b.file; });
    return out;
}

inline void WriteThisBuilds(const std::string& kind, nlohmann::json value) {
    value["build"] = ThisBuild();
    std::ofstream(VectorDir() / (kind + "-" + ThisBuild() + ".json")) << value.dump(2) << "\n";
}

}  // namespace CrossBuild
