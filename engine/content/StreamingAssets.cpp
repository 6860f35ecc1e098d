/*
 * Maps relative names to paths below the streaming-assets folder and reads such files whole.
 * ReadAll goes through Resolve, which joins the name to Path, so a refused name never reaches the
 * file system.
 */
#include "tarn/engine/content/StreamingAssets.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tarn/engine/content/ContentStore.h"
#include "tarn/engine/content/Paths.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine {

std::string StreamingAssets::Path() {
    // Follows the content root Content::Install chose, like every other content folder.
    const std::string& root = detail::Store(Runtime::Current()).root();
    return root.empty() ? std::string("StreamingAssets") : root + "/StreamingAssets";
}

bool StreamingAssets::Resolve(std::string_view relative, std::string& out, std::string& error) {
    return JoinInside(Path(), relative, out, error);
}

bool StreamingAssets::ReadAll(std::string_view relative, std::string& bytes, std::string& error) {
    std::string file;
    if (!Resolve(relative, file, error)) return false;
    std::error_code ec;
    // The error_code overload reports failure without throwing. A folder is not a regular file, so
    // it also ends as "file not found".
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file + ": file not found";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = file + ": cannot be read";
        return false;
    }
    // Assigned last, so a failed read leaves the caller's `bytes` untouched.
    bytes = std::move(text).str();
    return true;
}

}  // namespace Engine
