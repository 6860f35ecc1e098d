/*
 * Picks the folder a program reads its content from. A folder given by the caller or the
 * environment ends the search whether it exists or not; otherwise candidates are derived from the
 * program's path, and those tried are gathered for the error message.
 */
#include "tarn/engine/content/ContentLocation.h"

#include <cstdlib>
#include <filesystem>

namespace Engine {

namespace fs = std::filesystem;

namespace {
// A program of a build folder sits at most this deep below it (build/tools/<tool>/<tool>).
constexpr int kBuildFolderDepth = 3;

// With an error_code a path that cannot be examined counts as no folder instead of throwing.
bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}
}  // namespace

std::string ContentLocation::ProgramPath() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

std::string ContentLocation::Find(const std::string& given, std::string& error) {
    return Find(given, ProgramPath(), error);
}

std::string ContentLocation::Find(const std::string& given, const std::string& programPath, std::string& error) {
    auto named = [&](const std::string& folder, const std::string& how) {
        if (IsFolder(folder)) return folder;
        error = "content folder not found: " + folder + " (" + how + ")";
        return std::string();
    };
    if (!given.empty()) return named(given, "--content");
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv(Environment); env && *env) return named(env, std::string(Environment));

    std::string tried;
    if (!programPath.empty()) {
        const fs::path dir = fs::path(programPath).parent_path();
        const fs::path installed = dir.parent_path() / ShareFolder;
        if (IsFolder(installed)) return installed.string();
        tried = installed.string();
        fs::path up = dir;
        // For build/tools/x/x this looks in build/tools/x, build/tools and build, which uses up
        // the depth of three.
        for (int i = 0; i < kBuildFolderDepth && !up.empty(); ++i, up = up.parent_path()) {
            std::error_code ec;
            if (!fs::exists(up / "CMakeCache.txt", ec)) continue;
            const fs::path built = up / ShareFolder;
            if (IsFolder(built)) return built.string();
            tried += ", " + built.string();
            // The nearest build folder decides, so folders above it are not searched even when it
            // has no content.
            break;
        }
    }
    error = "content folder not found (tried " + (tried.empty() ? std::string("no folder") : tried) +
            "); name one with --content or " + Environment;
    return {};
}

}  // namespace Engine
