/*
 * Ties a runtime's scene loading to its content store. Installing sets the store's root and
 * registers a scene source; that source later turns the scene's name into a path below scenes/,
 * loads the file through the store and builds it.
 */
#include "tarn/engine/content/Content.h"

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/ContentStore.h"
#include "tarn/engine/content/Paths.h"
#include "tarn/engine/content/SceneFile.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine {

void Content::Install(Runtime& rt, std::string contentRoot) {
    auto& store = detail::Store(rt);
    store.SetRoot(contentRoot.empty() ? rt.options().contentPath : std::move(contentRoot));
    rt.SetSceneSource([](Scene& scene, std::string& error) { return Content::LoadScene(scene, error); });
}

const std::string& Content::Root() { return detail::Store(Runtime::Current()).root(); }

std::shared_ptr<SceneFile> Content::SceneFileOf(const std::string& name, std::string& error) {
    std::string relative;
    if (!CleanRelativePath(name, relative, error)) {
        error = "bad scene name: " + error;
        return nullptr;
    }
    // The store returns a shared_ptr<void>, so the cast is right only while the type given to Load
    // is SceneFile. A cleaned name "Arena" asks for scenes/Arena.json.
    return std::static_pointer_cast<SceneFile>(detail::Store(Runtime::Current())
        .Load("scenes/" + relative + ".json", typeid(SceneFile), &detail::MakeSceneFile, std::string(), error));
}

bool Content::LoadScene(Scene& scene, std::string& error) {
    auto file = SceneFileOf(scene.name(), error);
    if (!file) return false;
    return file->Build(error);
}

}  // namespace Engine
