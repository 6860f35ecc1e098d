#pragma once
#include <string>

#include "tarn/engine/core/Component.h"

namespace Tarn {

// Made by the build from the source history (cmake/BuildNumber.cmake).
const char* BuiltBuildNumber();

// The version label of debug builds ("Ver.1.2.0(#57)"); removed from release builds.
class BuildVersionText : public Engine::Component {
public:
    // The label for a version name and build number.
    static std::string Format(const std::string& versionName, const std::string& buildNumber);
    // The configuration's build number, or the one this program was built with when it has none.
    static std::string BuildNumber(const std::string& configured);

    template <class V>
    void VisitFields(V&) {}

protected:
    void Start() override;
};

}  // namespace Tarn
