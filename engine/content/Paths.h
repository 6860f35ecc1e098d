#pragma once
#include <string>
#include <string_view>

namespace Engine {

// Joins `relative` below `root` without ever leaving it: an absolute path, a ".." part, a
// backslash or a NUL byte is refused with a reason in `error`. "." parts and repeated slashes are
// dropped. `out` is "root/relative" (just the cleaned relative path when root is empty).
// Names that come from data (addresses, resource names, scene names, downloaded file names) go
// through here before they touch the file system.
bool JoinInside(std::string_view root, std::string_view relative, std::string& out, std::string& error);

// The cleaned relative path alone (same rules as JoinInside).
bool CleanRelativePath(std::string_view relative, std::string& out, std::string& error);

}  // namespace Engine
