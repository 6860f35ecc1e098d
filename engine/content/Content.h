#pragma once
#include <memory>
#include <string>

namespace Engine {

class Runtime;
class Scene;
class SceneFile;

// The content folder of a runtime:
//   catalog/*.json     address -> file maps, merged (Engine::Assets)
//   scenes/<Name>.json scene files (Engine::SceneFile)
//   Resources/<name>.json configuration assets and templates loaded by name (Engine::Resources)
//   anything else      files named by the catalogue (templates, configuration, sounds, ...)
class Content {
public:
    // Makes `rt` read assets below `contentRoot` (default: the runtime's contentPath option) and
    // its scenes from <root>/scenes/<Name>.json.
    static void Install(Runtime& rt, std::string contentRoot = {});
    // The content root of the current runtime.
    static const std::string& Root();
    // The scene source Install sets: reads (once) and builds the scene file named like `scene`.
    static bool LoadScene(Scene& scene, std::string& error);
    // The scene file <root>/scenes/<name>.json, read once and kept with the runtime's other assets,
    // so that a scene checked at start is not read again when it loads.
    static std::shared_ptr<SceneFile> SceneFileOf(const std::string& name, std::string& error);
};

}  // namespace Engine
