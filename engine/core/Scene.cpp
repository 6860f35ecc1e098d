/*
 * Answers scene queries and passes load and unload requests on to the current runtime, which owns
 * the scene list. SceneManager keeps no state, so each of its calls acts on whichever runtime is
 * current at that moment.
 */
#include "tarn/engine/core/Scene.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
Scene::~Scene() = default;

// The pointers are borrowed: the scene keeps ownership through roots_. The vector is a snapshot,
// so roots added later do not appear in it.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    return Runtime::Current().RequestLoad(name, mode);
}
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    return Runtime::Current().RequestUnload(name);
}
Scene* SceneManager::GetActiveScene() { return Runtime::Current().ActiveScene(); }
bool SceneManager::SetActiveScene(Scene* scene) { return Runtime::Current().SetActive(scene); }
// With two scenes of one name, the earlier in the list wins. The persistent scene is held outside
// that list, so it is not found here.
Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (auto& s : Runtime::Current().Scenes())
        if (s->name() == name) return s.get();
    return nullptr;
}
int SceneManager::sceneCount() { return static_cast<int>(Runtime::Current().Scenes().size()); }
Scene* SceneManager::GetSceneAt(int index) {
    auto& v = Runtime::Current().Scenes();
    if (index < 0 || index >= static_cast<int>(v.size())) return nullptr;
    return v[static_cast<std::size_t>(index)].get();
}
Event<Scene*, LoadSceneMode>& SceneManager::sceneLoaded() { return Runtime::Current().sceneLoaded; }
Event<Scene*>& SceneManager::sceneUnloaded() { return Runtime::Current().sceneUnloaded; }

}  // namespace Engine
