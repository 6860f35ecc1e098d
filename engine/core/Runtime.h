#pragma once
#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "tarn/engine/core/Event.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Scene.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/rx/FrameClock.h"

namespace Engine {

struct RuntimeOptions {
    std::string contentPath = "content";
    std::string dataPath;          // persistent data folder (the save store); empty: a folder is not used
    std::string statePath;         // logs and analytics; empty: dataPath
    std::string cachePath;         // downloads; empty: dataPath
    std::string version = "0.1.0";
    float fixedDeltaTime = 0.02f;  // 50 Hz physics
    float maximumDeltaTime = 1.f / 3.f;
    int maxFixedStepsPerFrame = 8;
    int screenWidth = 1280;
    int screenHeight = 720;
};

// Where module work runs within a frame, in this order.
enum class FramePhase {
    EarlyUpdate,  // input
    FixedUpdate,  // physics steps (after the components' FixedUpdate)
    Update,       // after the components' Update: tasks; then the frame clock's update tick
    LateUpdate,   // after the components' LateUpdate and the late tick: cameras, UI layout
    Render,
    EndOfFrame,   // after destruction
};

// Reads a scene of the given name into the scene (its roots); returns false with an error text.
using SceneSource = std::function<bool(Scene& scene, std::string& error)>;

// The engine: scenes, objects, time and the frame loop. One is current at a time (per thread);
// tests make their own.
class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static Runtime* TryCurrent();
    // Makes a runtime current for a block and puts the previous one back after it, so that two
    // runtimes can be stepped in turn (a measurement beside its baseline).
    class CurrentScope {
    public:
        explicit CurrentScope(Runtime& runtime);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        Runtime* previous_;
    };

    const RuntimeOptions& options() const { return options_; }

    // Runs the start-up hooks and loads the first scene at once (before the first frame).
    bool StartFirstScene(const std::string& name);
    // One frame with `dt` seconds of real time.
    void Step(float dt);
    // Steps `count` frames of `dt` each.
    void StepFrames(int count, float dt = 1.f / 60.f) { for (int i = 0; i < count; ++i) Step(dt); }
    // Steps frames of `dt` until `seconds` of real time have passed.
    void StepSeconds(float seconds, float dt = 1.f / 60.f);
    bool InFrame() const { return inFrame_; }

    // Start-up hooks (run by StartFirstScene).
    Event<>& beforeSceneLoad() { return beforeSceneLoad_; }
    Event<>& afterSceneLoad() { return afterSceneLoad_; }

    // Module work inside the frame. Lower order runs first within a phase.
    int AddSystem(FramePhase phase, int order, std::function<void()> fn);
    void RemoveSystem(int id);

    // State that lives as long as the runtime: module state, and every singleton and cached
    // configuration of the layers above (made on first use, ended in reverse order after every
    // object is gone). A runtime run inside another has its own, so ending it leaves the outer
    // one's as they were.
    template <class T>
    T& Service() {
        if (T* kept = static_cast<T*>(CachedService(typeid(T)))) return *kept;
        auto key = std::type_index(typeid(T));
        auto it = services_.find(key);
        if (it == services_.end()) {
            auto holder = std::make_shared<T>();
            T& ref = *holder;
            services_.emplace(key, holder);
            serviceOrder_.push_back(holder);
            KeepService(typeid(T), &ref);
            return ref;
        }
        KeepService(typeid(T), it->second.get());
        return *static_cast<T*>(it->second.get());
    }
    template <class T>
    T* FindService() {
        if (T* kept = static_cast<T*>(CachedService(typeid(T)))) return kept;
        auto it = services_.find(std::type_index(typeid(T)));
        if (it == services_.end()) return nullptr;
        KeepService(typeid(T), it->second.get());
        return static_cast<T*>(it->second.get());
    }

    void SetSceneSource(std::function<bool(Scene&, std::string&)> source) { sceneSource_ = std::move(source); }

    // Components alive now, in creation order (null slots are destroyed ones awaiting compaction).
    const std::vector<Component*>& AllComponents() const { return components_; }

    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_) {
            if (!c || c->destroying_) continue;
            auto* t = ComponentCast<T>(c);
            if (!t) continue;
            if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
            out.push_back(t);
        }
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_) {
            if (!c || c->destroying_) continue;
            auto* t = ComponentCast<T>(c);
            if (!t) continue;
            if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
            return t;
        }
        return nullptr;
    }
    GameObject* Find(const std::string& name) const;

    FrameClock& clock() { return clock_; }

    // ---- used by the core objects ----
    struct TimeState {
        float deltaTime = 0, unscaledDeltaTime = 0, fixedDeltaTime = 0.02f, timeScale = 1.f;
        double time = 0, unscaledTime = 0, fixedTime = 0;
        long frameCount = 0;
        int targetFrameRate = -1;
        bool inFixedStep = false;
    };
    struct ScreenState {
        int width = 1280, height = 720;
        bool fullScreen = false;
        bool fullScreenSupported = false;
        float dpi = 96.f;
        bool hasSafeArea = false;
        Rect safeArea;
    };
    TimeState time;
    ScreenState screen;
    Event<int, int, bool> resolutionRequested;  // width, height, full screen
    Event<bool> fullScreenRequested;             // on or off, where the platform can switch
    bool quitRequested = false;
    int exitCode = 0;

    // Objects made while a construction scope is open wake only when the outermost scope closes,
    // after all their fields have been set (template instantiation and scene loading).
    class ConstructionScope {
    public:
        ConstructionScope();
        ~ConstructionScope();
        ConstructionScope(const ConstructionScope&) = delete;
        ConstructionScope& operator=(const ConstructionScope&) = delete;
    };

    Scene* ActiveScene() const { return activeScene_; }
    Scene& PersistentScene() { return *persistent_; }
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes_; }
    std::shared_ptr<AsyncOperation> RequestLoad(const std::string& name, LoadSceneMode mode);
    std::shared_ptr<AsyncOperation> RequestUnload(const std::string& name);
    bool SetActive(Scene* scene);
    Event<Scene*, LoadSceneMode> sceneLoaded;
    Event<Scene*> sceneUnloaded;

    void MakePersistent(GameObject* obj);
    void QueueDestroy(Object* obj);
    void DestroyNow(Object* obj);
    void RegisterComponent(Component* c);
    void UnregisterComponent(Component* c);
    bool Constructing() const { return constructionDepth_ > 0; }
    void DeferActivation(Component* c) { pendingActivation_.push_back(Ref<Component>(c)); }
    double StartWallTime() const { return startWallTime_; }

    // The phase lists: enabled components that have not started yet, and enabled, started ones
    // that may have a FixedUpdate, Update or LateUpdate. A component enters them when it is
    // enabled (or starts) and leaves them when it is disabled, destroyed or starts (the first),
    // so disabled and inactive components cost nothing a frame. Which hooks a class lacks is
    // learnt from its first component and kept per class (see Component::Kind).
    enum PhaseListIndex { kStartList = 0, kFixedList = 1, kUpdateList = 2, kLateList = 3 };
    void LeavePhase(Component* c, int list);
    // The class of `c` has no hook for `list`: no component of it enters that list again.
    void LacksHook(Component* c, int list);
    // How many components each list visits (tests and benchmarks).
    std::size_t PhaseListSize(int list) const { return phaseLists_[list].items.size() - phaseLists_[list].dead; }

private:
    friend class Component;
    void EnterPhase(Component* c, int list);
    void EnterPhases(Component* c);
    void LeavePhases(Component* c);
    struct PhaseEntry {
        Component* component;  // null: left, until compacted
        std::uint64_t order;   // kept when left, so that the list stays sorted for insertion
    };
    struct PhaseList {
        std::vector<PhaseEntry> items;  // in creation order
        std::size_t dead = 0;
        // While a pass walks the list: the next entry it visits, where it stops, and the newest
        // component it may visit (those made during the pass wait for the next one).
        bool walking = false;
        std::size_t cursor = 0, end = 0;
        std::uint64_t passOrder = 0;
    };
    void CompactPhaseLists();
    // One pass of FixedUpdate or Update: the list merged with the components still to start, so
    // that Start runs where the component stands in creation order, as if every one were visited.
    template <class Hook>
    void WalkWithStart(int list, Hook hook);
    void ProcessSceneRequests();
    bool LoadSceneNow(const std::string& name, LoadSceneMode mode, std::string& error);
    void UnloadSceneNow(Scene* scene);
    void ProcessDestroyQueue();
    void DestroyGameObjectTree(GameObject* go);
    void DestroyComponentNow(Component* c);
    void RunSystems(FramePhase phase);
    void CompactComponents();
    void EndConstruction();

    RuntimeOptions options_;
    Runtime* previous_ = nullptr;
    FrameClock clock_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* activeScene_ = nullptr;
    std::function<bool(Scene&, std::string&)> sceneSource_;

    struct PendingScene {
        std::string name;
        LoadSceneMode mode;
        bool unload;
        std::shared_ptr<AsyncOperation> op;
    };
    std::vector<PendingScene> sceneRequests_;

    struct System {
        int id;
        FramePhase phase;
        int order;
        std::function<void()> fn;
    };
    std::vector<System> systems_;
    int nextSystemId_ = 0;

    std::vector<Component*> components_;
    std::size_t deadComponents_ = 0;
    PhaseList phaseLists_[4];
    std::vector<std::uint8_t> lackedHooks_;  // per component class: a bit for each list it has no hook for
    std::uint64_t nextOrder_ = 0;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Ref<Component>> pendingActivation_;
    int constructionDepth_ = 0;

    std::map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::shared_ptr<void>> serviceOrder_;
    // Services are looked up many times a frame; the map compares type names, so the last service
    // found for each type_info address is kept in a small direct-mapped table in front of it. A type
    // whose type_info exists twice (one per shared library) simply has two entries for one service.
    struct KeptService {
        const std::type_info* type = nullptr;
        void* service = nullptr;
    };
    static constexpr std::size_t kKeptServices = 128;
    KeptService keptServices_[kKeptServices] = {};
    bool servicesEnding_ = false;  // while services end, each lookup goes to the map
    static std::size_t KeptSlot(const std::type_info& type) {
        const auto a = reinterpret_cast<std::uintptr_t>(&type);
        return (a >> 4 ^ a >> 11) & (kKeptServices - 1);
    }
    void* CachedService(const std::type_info& type) const {
        const KeptService& k = keptServices_[KeptSlot(type)];
        return k.type == &type ? k.service : nullptr;
    }
    void KeepService(const std::type_info& type, void* service) {
        if (!servicesEnding_) keptServices_[KeptSlot(type)] = {&type, service};
    }

    Event<> beforeSceneLoad_;
    Event<> afterSceneLoad_;
    bool inFrame_ = false;
    double fixedAccumulator_ = 0;
    double startWallTime_ = 0;
};

// Shorthands for the current runtime.
template <class T>
T& CurrentService() { return Runtime::Current().Service<T>(); }
// Null without a runtime or before the runtime made one; never makes it.
template <class T>
T* FindCurrentService() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->FindService<T>() : nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) { return Runtime::Current().FindObjectsOfType<T>(includeInactive); }
template <class T>
T* FindObjectOfType(bool includeInactive = false) { return Runtime::Current().FindObjectOfType<T>(includeInactive); }

}  // namespace Engine
