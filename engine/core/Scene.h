#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/core/Event.h"

namespace Engine {

class GameObject;

enum class LoadSceneMode { Single = 0, Additive = 1 };

// A loaded scene: a name and its root objects.
class Scene {
public:
    // Out of line with the destructor: the roots' type is complete only there.
    explicit Scene(std::string name, int buildIndex = -1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const { return static_cast<int>(roots_.size()); }

private:
    friend class Runtime;
    friend class GameObject;
    friend class Transform;
    std::string name_;
    int buildIndex_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// An operation that completes on a later frame (scene loads, asset loads).
class AsyncOperation {
public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.f : progress_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // Runs `fn` when done (at once if already done).
    void OnCompleted(std::function<void(AsyncOperation&)> fn) {
        if (done_) fn(*this);
        else completed_.Add(std::move(fn));
    }

    void SetProgress(float p) { progress_ = p; }
    void Complete(std::string error = {}) {
        if (done_) return;
        done_ = true;
        error_ = std::move(error);
        completed_.Invoke(*this);
        completed_.Clear();
    }

private:
    bool done_ = false;
    float progress_ = 0.f;
    std::string error_;
    Event<AsyncOperation&> completed_;
};

// Scene loading against the current runtime. Loads requested during a frame happen at the start of
// the next frame: the old scenes' objects are destroyed (single mode), the new scene's objects
// wake, then sceneLoaded is raised.
class SceneManager {
public:
    static std::shared_ptr<AsyncOperation> LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single) {
        return LoadScene(name, mode);
    }
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);

    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);
    static Scene* GetSceneByName(const std::string& name);
    static int sceneCount();
    static Scene* GetSceneAt(int index);

    static Event<Scene*, LoadSceneMode>& sceneLoaded();
    static Event<Scene*>& sceneUnloaded();
};

}  // namespace Engine
