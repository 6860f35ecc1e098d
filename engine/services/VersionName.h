#pragma once
#include <string>

namespace Engine {

// The version name of the installed application, as the player sees it in the store.
class VersionName {
public:
    // The current runtime's application version (Application::version()); empty without a runtime.
    static std::string Get();
};

}  // namespace Engine
