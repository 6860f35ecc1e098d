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

// A name that is already a clean relative path (CleanRelativePath leaves it as it is: no empty or
// "." parts) and holds no control character and none of ':', '?', '#' and '%', so that it means
// the same file when joined to a folder and the same resource when joined to a URL. For names a
// server hands out (bundle names) that end up in both.
bool IsPlainRelativeName(std::string_view name, std::string& error);

}  // namespace Engine
