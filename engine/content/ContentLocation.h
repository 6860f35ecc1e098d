#pragma once
#include <string>

namespace Engine {

// Where a program finds its content folder at run time, so that a build or an install can be moved:
//   1. the folder the user named (--content), then $TARN_CONTENT_DIR;
//   2. the install's share folder beside the program: <prefix>/bin/tarn -> <prefix>/share/tarn/content;
//   3. for a program inside a build folder (the nearest folder above it with a CMakeCache.txt), that
//      build's view of the source tree's content, <build>/share/tarn/content, which also holds the
//      files the build generates (the sounds).
class ContentLocation {
public:
    // The first of the folders above that exists; empty with the folders tried in `error` when
    // none does. A folder the user named is taken as it is (and must exist).
    static std::string Find(const std::string& given, std::string& error);
    // The same, for a program at `programPath` (tests).
    static std::string Find(const std::string& given, const std::string& programPath, std::string& error);
    // The running program's own path; empty when the system does not say.
    static std::string ProgramPath();

    static constexpr const char* Environment = "TARN_CONTENT_DIR";
    static constexpr const char* ShareFolder = "share/tarn/content";
};

}  // namespace Engine
