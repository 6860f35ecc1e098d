#pragma once
#include <string>

namespace Engine {
class Runtime;
}

namespace Tarn {

// Instantiates the start-up object list before the first scene runs.
class RuntimeInitializer {
public:
    static const std::string& Asset_Path();
    // Registered with the runtime to run once at application start, before the first scene loads.
    static void InitializeBeforeSceneLoad();
    static void Install(Engine::Runtime& runtime);
};

}  // namespace Tarn
