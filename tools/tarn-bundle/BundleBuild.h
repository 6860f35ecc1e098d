#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tarn/engine/codec/Hash128.h"

// Builds asset bundles from folders of the content tree and publishes them with their manifest.
namespace TarnBundle {

struct BuiltBundle {
    std::string name;           // lower case, as listed in the manifest
    std::string file;           // where the bundle was written
    Engine::Hash128 hash;       // of the bundle file: its version key in download caches
    std::int64_t size = 0;
    bool byPlatform = false;
    std::vector<std::string> dependencies;  // direct, in build order
};

struct BuildResult {
    std::string folder;    // <out>/<folder name>/<version>/<platform>
    std::string manifest;  // the manifest file in it
    std::vector<BuiltBundle> bundles;
};

// Reads the build file, builds every bundle it lists into `outDir` and writes the manifest.
// False with a message naming the build file's entry or the content file when anything is wrong;
// nothing is published then (files of bundles built before the failure may remain).
bool Build(const std::string& configFile, const std::string& outDir, BuildResult& result, std::string& error);

// Reads and checks the build file only (nothing is built): false with the same messages as Build.
bool CheckBuildFile(const std::string& configFile, std::string& error);

// One line per bundle of the manifest, in manifest order:
//   <name> <32 hex digit hash> <file size> <by-platform 0|1> <dependencies comma-separated, or ->
// Returns the process exit code: 0, or 1 after writing the reason to `err`.
int Inspect(const std::string& manifestFile, std::ostream& out, std::ostream& err);

// The JSON Schema of the build file (bundles.json; docs/content.md).
nlohmann::json BuildFileSchema();

}  // namespace TarnBundle
