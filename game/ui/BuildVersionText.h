#pragma once
#include <string>

#include "engine/core/Component.h"

namespace Tarn {

// The version label of debug builds ("Ver.1.2.0(#57)"); removed from release builds.
class BuildVersionText : public Engine::Component {
public:
    // The label for a version name and build number.
    static std::string Format(const std::string& versionName, const std::string& buildNumber);

    template <class V>
    void VisitFields(V&) {}

protected:
    void Start() override;
};

}  // namespace Tarn
