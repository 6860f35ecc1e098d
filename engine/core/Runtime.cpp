/*
 * Drives the engine: each Step advances the clocks, applies queued scene requests, runs component
 * hooks and systems phase by phase, then carries out queued destruction. Components sit in a
 * registry and in per-phase lists sorted by creation order. Removal during a frame only nulls an
 * entry, and the lists are compacted at the end of Step, so positions held by a running walk stay
 * valid. Scenes own root objects, and destruction runs all hooks of a subtree before freeing its
 * memory. One runtime is current per thread, and a newer one restores its predecessor when it
 * ends.
 */
#include "tarn/engine/core/Runtime.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "tarn/engine/core/Log.h"

namespace Engine {

namespace {
// Each thread has its own current runtime; one made on another thread is not found here.
thread_local Runtime* g_current = nullptr;

double WallNow() {
    using namespace std::chrono;
    // A steady clock does not jump when the system time is changed.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
    previous_ = g_current;
    g_current = this;
    time.fixedDeltaTime = options_.fixedDeltaTime;
    screen.width = options_.screenWidth;
    screen.height = options_.screenHeight;
    // Kept outside `scenes_`, so loading a scene in Single mode leaves its objects alone.
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    persistent_->loaded_ = true;
    startWallTime_ = WallNow();
}

Runtime::~Runtime() {
    // Tear down every object so their OnDestroy hooks run while the runtime still exists.
    std::vector<Scene*> all;
    // Copied first because UnloadSceneNow erases from `scenes_`.
    for (auto& s : scenes_) all.push_back(s.get());
    for (Scene* s : all) UnloadSceneNow(s);
    scenes_.clear();
    while (!persistent_->roots_.empty()) DestroyGameObjectTree(persistent_->roots_.back().get());
    // Objects are gone before the systems and services below, so their hooks can still reach both.
    ProcessDestroyQueue();
    systems_.clear();
    // Services end in reverse order of creation; one that ends can still find those made before it.
    servicesEnding_ = true;
    for (auto& k : keptServices_) k = {};
    while (!serviceOrder_.empty()) {
        // The map entry is erased before the last reference held here is dropped, so a service is
        // no longer listed in the map while its destructor runs.
        std::shared_ptr<void> last = std::move(serviceOrder_.back());
        serviceOrder_.pop_back();
        for (auto it = services_.begin(); it != services_.end(); ++it) {
            if (it->second == last) {
                services_.erase(it);
                break;
            }
        }
        last.reset();
    }
    services_.clear();
    components_.clear();
    for (auto& l : phaseLists_) l.items.clear();
    // Restores the earlier runtime only if this one is still current, so a runtime installed since
    // is not displaced.
    if (g_current == this) g_current = previous_;
}

Runtime& Runtime::Current() {
    // Throws where TryCurrent returns null; use TryCurrent in code that may run without a runtime.
    if (!g_current) throw std::logic_error("no Engine::Runtime is running");
    return *g_current;
}
Runtime* Runtime::TryCurrent() { return g_current; }

// Scopes nest: each remembers the runtime it replaced and puts it back, so they must end in
// reverse order.
Runtime::CurrentScope::CurrentScope(Runtime& runtime) : previous_(g_current) { g_current = &runtime; }
Runtime::CurrentScope::~CurrentScope() { g_current = previous_; }

bool Runtime::StartFirstScene(const std::string& name) {
    // Fires even if the load then fails; afterSceneLoad_ fires only on success.
    beforeSceneLoad_.Invoke();
    std::string error;
    if (!LoadSceneNow(name, LoadSceneMode::Single, error)) {
        Log::ErrorF("Cannot load the first scene \"{}\": {}", name, error);
        return false;
    }
    afterSceneLoad_.Invoke();
    return true;
}

void Runtime::StepSeconds(float seconds, float dt) {
    // `dt` must be above zero, or only quitRequested ends the loop. The small tolerance keeps
    // rounding from adding a step: 1 second at 0.25 takes four.
    double target = time.unscaledTime + seconds;
    while (time.unscaledTime + 1e-9 < target && !quitRequested) Step(dt);
}

int Runtime::AddSystem(FramePhase phase, int order, std::function<void()> fn) {
    int id = ++nextSystemId_;
    System s{id, phase, order, std::move(fn)};
    // upper_bound places a new system after those of equal phase and order, so ties run in the
    // order they were added.
    auto pos = std::upper_bound(systems_.begin(), systems_.end(), s, [](const System& a, const System& b) {
        if (a.phase != b.phase) return a.phase < b.phase;
        return a.order < b.order;
    });
    systems_.insert(pos, std::move(s));
    return id;
}

void Runtime::RemoveSystem(int id) {
    // Only the function is cleared. The entry stays until the end of Step, because erasing it
    // would shift the indexes RunSystems is using.
    for (auto& s : systems_)
        if (s.id == id) s.fn = nullptr;
}

void Runtime::RunSystems(FramePhase phase) {
    // Systems may be added while running; index-based iteration over a stable prefix.
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        if (systems_[i].phase != phase || !systems_[i].fn) continue;
        // Runs a copy: a system that adds another may move the vector's storage, and one that
        // removes itself clears the stored function.
        auto fn = systems_[i].fn;
        fn();
    }
}

void Runtime::Step(float dt) {
    if (dt < 0) dt = 0;
    inFrame_ = true;
    time.frameCount += 1;
    clock_.BeginFrame(time.frameCount);
    // Only scaled time is capped. With a maximum of 0.1, a `dt` of 0.5 and a time scale of 2,
    // deltaTime is 0.2 while unscaledDeltaTime stays 0.5.
    float clamped = std::min(dt, options_.maximumDeltaTime);
    time.unscaledDeltaTime = dt;
    time.unscaledTime += dt;
    time.deltaTime = clamped * time.timeScale;
    time.time += time.deltaTime;

    // Queued loads and unloads run before any component hook of the frame, so no walk is in
    // progress when they change the lists.
    ProcessSceneRequests();
    RunSystems(FramePhase::EarlyUpdate);

    // Fixed steps.
    fixedAccumulator_ += time.deltaTime;
    int steps = 0;
    // Time left over carries to the next frame: 0.05 accumulated with a step of 0.02 gives two
    // steps and keeps 0.01. The tolerance lets a step run when rounding leaves the sum just short.
    while (fixedAccumulator_ + 1e-9 >= time.fixedDeltaTime && steps < options_.maxFixedStepsPerFrame) {
        fixedAccumulator_ -= time.fixedDeltaTime;
        time.fixedTime += time.fixedDeltaTime;
        time.inFixedStep = true;
        WalkWithStart(kFixedList, [](Component* c) {
            if (c->enabledState_) c->FixedUpdate();
        });
        RunSystems(FramePhase::FixedUpdate);
        time.inFixedStep = false;
        ++steps;
    }
    // After hitting the step limit, at most one step of backlog is kept, so a slow frame does not
    // burden the following ones. With a limit of 5 and a step of 0.02, 0.2 accumulated leaves 0.1,
    // cut to 0.02.
    if (steps == options_.maxFixedStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, (double)time.fixedDeltaTime);

    // Update.
    WalkWithStart(kUpdateList, [](Component* c) {
        if (c->enabledState_ && !c->destroying_) c->Update();
    });
    RunSystems(FramePhase::Update);
    FrameClock::Tick tick{time.deltaTime, time.unscaledDeltaTime, time.frameCount};
    clock_.TickUpdate(tick);

    // LateUpdate. Components made during the pass wait for the next frame.
    {
        auto& late = phaseLists_[kLateList];
        late.walking = true;
        late.cursor = 0;
        // EnterPhase adjusts `cursor` and `end` while `walking` is set. `passOrder` marks the
        // newest component that existed when the pass began.
        late.end = late.items.size();
        late.passOrder = nextOrder_;
        while (late.cursor < late.end) {
            Component* c = late.items[late.cursor++].component;
            if (!c || !c->enabledState_ || c->destroying_) continue;
            c->LateUpdate();
        }
        late.walking = false;
    }
    clock_.TickLateUpdate(tick);
    RunSystems(FramePhase::LateUpdate);
    RunSystems(FramePhase::Render);

    ProcessDestroyQueue();
    RunSystems(FramePhase::EndOfFrame);
    // Runs again for whatever the EndOfFrame systems asked to destroy.
    ProcessDestroyQueue();
    // No walk or system loop is active any more, so entries can now be erased and positions
    // renumbered.
    std::erase_if(systems_, [](const System& s) { return !s.fn; });
    CompactComponents();
    CompactPhaseLists();
    inFrame_ = false;
}

// Merges the start list with `list` by creation order. With 3 and 7 waiting to start and 2 and 5
// in `list`, the sequence is hook 2, start 3, hook 3, hook 5, start 7, hook 7, provided their
// kinds have the hook.
template <class Hook>
void Runtime::WalkWithStart(int list, Hook hook) {
    // Positions, not iterators: hooks enable components (they enter where their creation order
    // puts them and are visited if they are ahead), make them (they wait for the next pass) and
    // take them out (their entries turn null and stay until the end of the frame). A component
    // that starts here enters `list` just ahead of the walk and is visited next.
    PhaseList& l = phaseLists_[list];
    PhaseList& p = phaseLists_[kStartList];
    l.walking = p.walking = true;
    l.cursor = p.cursor = 0;
    l.end = l.items.size();
    p.end = p.items.size();
    l.passOrder = p.passOrder = nextOrder_;
    for (;;) {
        while (l.cursor < l.end && !l.items[l.cursor].component) ++l.cursor;
        while (p.cursor < p.end && !p.items[p.cursor].component) ++p.cursor;
        if (l.cursor == l.end && p.cursor == p.end) break;
        // The older entry goes first, and a waiting start wins a tie.
        if (p.cursor < p.end && (l.cursor == l.end || p.items[p.cursor].order <= l.items[l.cursor].order)) {
            Component* c = p.items[p.cursor++].component;
            if (!c->enabledState_ || c->destroying_ || c->started_) continue;
            // The start entry is dropped before Start runs. Start may disable or destroy the
            // component, hence the fresh test before it enters the other lists.
            LeavePhase(c, kStartList);
            c->RunStart();
            if (c->enabledState_ && !c->destroying_) EnterPhases(c);
            continue;
        }
        Component* c = l.items[l.cursor++].component;
        if (c->enabledState_ && !c->destroying_) hook(c);
    }
    l.walking = p.walking = false;
}

// ---- components ----

void Runtime::RegisterComponent(Component* c) {
    // The index allows removal without a search. Order numbers only grow, so a new component sorts
    // after all existing ones.
    c->registryIndex_ = components_.size();
    components_.push_back(c);
    c->order_ = ++nextOrder_;
}

void Runtime::UnregisterComponent(Component* c) {
    // Comparing the pointer as well as the index makes a second call, or one for another runtime's
    // component, harmless to this registry.
    if (c->registryIndex_ < components_.size() && components_[c->registryIndex_] == c) {
        components_[c->registryIndex_] = nullptr;
        ++deadComponents_;
    }
    c->registryIndex_ = static_cast<std::size_t>(-1);
    LeavePhases(c);
}

void Runtime::EnterPhases(Component* c) {
    if (c->registryIndex_ == static_cast<std::size_t>(-1)) return;  // not this runtime's (or gone)
    // Until it has started, a component waits only in the start list; WalkWithStart calls this
    // again afterwards to put it in the hook lists.
    if (!c->started_) {
        EnterPhase(c, kStartList);
        return;
    }
    const std::uint32_t kind = c->Kind();
    // One bit per list, set by LacksHook and shared by all components of the kind. A kind beyond
    // the table has nothing recorded and enters every hook list.
    const std::uint8_t lacked = kind < lackedHooks_.size() ? lackedHooks_[kind] : 0;
    for (int k = kFixedList; k <= kLateList; ++k)
        if (!(lacked & (1u << k))) EnterPhase(c, k);
}

void Runtime::LeavePhases(Component* c) {
    for (int k = 0; k < 4; ++k) LeavePhase(c, k);
}

void Runtime::EnterPhase(Component* c, int list) {
    // A component already in the list is left alone, so it cannot be visited twice in a pass.
    if (c->phaseSlot_[list] != Component::kNoSlot) return;
    auto& l = phaseLists_[list];
    auto& items = l.items;
    // Nearly always the newest component: it goes last.
    std::size_t at = items.size();
    // An older component, such as one enabled again, is placed by binary search. Nulled entries
    // keep their order number, so the list stays sorted even with holes.
    if (!items.empty() && items.back().order > c->order_)
        at = static_cast<std::size_t>(
            std::lower_bound(items.begin(), items.end(), c->order_, [](const PhaseEntry& e, std::uint64_t o) { return e.order < o; }) -
            items.begin());
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), PhaseEntry{c, c->order_});
    // Every entry from the insertion point on has moved one place, so their stored slots are
    // rewritten.
    for (std::size_t q = at; q < items.size(); ++q)
        if (Component* moved = items[q].component) moved->phaseSlot_[list] = static_cast<std::uint32_t>(q);
    if (l.walking) {
        // An entry placed behind the cursor pushes it on, or the last visited component would run
        // again. With cursor 2 and end 5, inserting at 1 gives 3 and 6. At exactly `end`, the pass
        // grows only for a component that existed when it began; newer ones wait.
        const bool behind = at < l.cursor;
        if (behind) ++l.cursor;
        if (at < l.end || (at == l.end && !behind && c->order_ <= l.passOrder)) ++l.end;
    }
}

void Runtime::LacksHook(Component* c, int list) {
    const std::uint32_t kind = c->Kind();
    // Grows with some room to spare: kind 20 gives 36 entries, the new ones zero, meaning no hook
    // is known to be lacking.
    if (kind >= lackedHooks_.size()) lackedHooks_.resize(kind + 16, 0);
    lackedHooks_[kind] |= static_cast<std::uint8_t>(1u << list);
    // Only this component leaves now; others of its kind are kept out the next time they enter.
    LeavePhase(c, list);
}

void Runtime::LeavePhase(Component* c, int list) {
    std::uint32_t slot = c->phaseSlot_[list];
    auto& l = phaseLists_[list];
    if (slot < l.items.size() && l.items[slot].component == c) {
        // The entry is nulled rather than erased, which keeps the cursors and the other
        // components' slots correct. The `dead` count tells CompactPhaseLists there is work.
        l.items[slot].component = nullptr;
        ++l.dead;
    }
    c->phaseSlot_[list] = Component::kNoSlot;
}

void Runtime::CompactPhaseLists() {
    for (int k = 0; k < 4; ++k) {
        auto& l = phaseLists_[k];
        if (l.dead == 0) continue;
        // Moves live entries forward in their old order and updates their slots: from A, null, B,
        // the slot of B goes from 2 to 1. It must not run during a walk, whose cursor is a
        // position in this list.
        std::size_t w = 0;
        for (const PhaseEntry& e : l.items) {
            if (!e.component) continue;
            e.component->phaseSlot_[k] = static_cast<std::uint32_t>(w);
            l.items[w++] = e;
        }
        l.items.resize(w);
        l.dead = 0;
    }
}

void Runtime::CompactComponents() {
    if (deadComponents_ == 0) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < components_.size(); ++r) {
        Component* c = components_[r];
        if (!c) continue;
        // Keeps the index in step with the new position, since UnregisterComponent relies on it.
        c->registryIndex_ = w;
        components_[w++] = c;
    }
    components_.resize(w);
    deadComponents_ = 0;
}

Runtime::ConstructionScope::ConstructionScope() { ++Runtime::Current().constructionDepth_; }
Runtime::ConstructionScope::~ConstructionScope() {
    auto& rt = Runtime::Current();
    // Only the outermost scope triggers activation, so objects built in nested scopes wait until
    // everything is made. The same runtime must be current when a scope opens and closes.
    if (--rt.constructionDepth_ == 0) rt.EndConstruction();
}

void Runtime::EndConstruction() {
    while (!pendingActivation_.empty()) {
        // The batch is moved out so that entries added during activation do not disturb the loop;
        // the outer loop picks them up. A component destroyed meanwhile reads as null and is
        // skipped.
        auto pending = std::move(pendingActivation_);
        pendingActivation_.clear();
        for (auto& r : pending) {
            if (Component* c = r.Get()) c->RefreshActivation();
        }
    }
}

// ---- destruction ----

void Runtime::QueueDestroy(Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    // Outside a frame nothing would empty the queue soon, so destruction happens at once.
    if (!inFrame_) {
        DestroyNow(obj);
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        // A second request in the same frame is dropped. A component may be queued twice, but its
        // handle is null by the second turn.
        if (go->pendingDestroy_) return;
        go->pendingDestroy_ = true;
        Component::ActivationChanged();
    }
    destroyQueue_.emplace_back(obj);
}

void Runtime::DestroyNow(Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        DestroyGameObjectTree(go);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        // The GameObject holds a raw pointer to its Transform, and its children hang from it, so
        // removing it alone would break the tree.
        if (dynamic_cast<Transform*>(c)) {
            Log::Warning("A Transform cannot be destroyed on its own; destroy its GameObject.");
            return;
        }
        DestroyComponentNow(c);
    } else {
        // Plain assets: only their handles go dead.
        obj->MarkDead();
    }
}

void Runtime::ProcessDestroyQueue() {
    while (!destroyQueue_.empty()) {
        // Hooks may queue further objects, which the outer loop destroys in the same call. Objects
        // already gone with an earlier tree read as null.
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& r : queue) {
            if (Object* o = r.Get()) DestroyNow(o);
        }
    }
}

void Runtime::DestroyComponentNow(Component* c) {
    if (c->destroying_) return;
    if (c->enabledState_) {
        // Cleared before the hook, so a nested destroy from OnDisable does not call OnDisable
        // again.
        c->enabledState_ = false;
        Component::ActivationChanged();
        c->OnDisable();
    }
    // Set before OnDestroy: GetComponent now skips the component, and another destroy call returns
    // early.
    c->destroying_ = true;
    // A component that never awoke gets no OnDestroy.
    if (c->awoken_) c->OnDestroy();
    c->disposables_.Dispose();
    c->MarkDead();
    UnregisterComponent(c);
    GameObject* go = c->gameObject_;
    // The remembered RectTransform could be this component, so the slot is emptied before the
    // memory goes.
    go->rectSlot_ = {};
    auto& comps = go->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it) {
        if (it->get() == c) {
            // Taken out of the list before it is freed, so its destructor does not run while the
            // list still holds it.
            auto owned = std::move(*it);
            comps.erase(it);
            Component::ActivationChanged();
            owned.reset();
            break;
        }
    }
}

void Runtime::DestroyGameObjectTree(GameObject* go) {
    if (!go->IsAlive()) return;
    // First every hook of the subtree (parents before children), then the memory.
    std::vector<GameObject*> order;
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        order.push_back(g);
        // Pushing children in reverse makes the stack yield them in order. If A has children B and
        // C, and B has D, the result is A, B, D, C.
        for (auto it = g->transform_->children_.rbegin(); it != g->transform_->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    for (GameObject* g : order) {
        for (auto& c : g->components_) {
            if (c->enabledState_) {
                c->enabledState_ = false;
                Component::ActivationChanged();
                c->OnDisable();
            }
        }
    }
    for (GameObject* g : order) {
        // Goes by index because OnDestroy may add a component and move the vector's storage.
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->destroying_) continue;
            c->destroying_ = true;
            if (c->awoken_) c->OnDestroy();
            c->disposables_.Dispose();
        }
    }
    for (GameObject* g : order) {
        for (auto& c : g->components_) {
            // Marked dead only after every OnDestroy has run, so hooks can still follow handles to
            // other objects in the subtree.
            c->MarkDead();
            UnregisterComponent(c.get());
        }
        g->MarkDead();
    }
    Component::ActivationChanged();
    // Free: detach from the owner; the unique_ptr frees the subtree.
    std::unique_ptr<GameObject> owned;
    // A child is owned by its parent's Transform, a root by its scene; ownership moves here so the
    // whole subtree is freed at the reset below.
    if (Transform* p = go->transform_->parent_) {
        owned = p->DetachChild(go);
    } else if (Scene* s = go->scene_) {
        auto& roots = s->roots_;
        for (auto it = roots.begin(); it != roots.end(); ++it) {
            if (it->get() == go) { owned = std::move(*it); roots.erase(it); break; }
        }
    }
    owned.reset();
}

void Runtime::MakePersistent(GameObject* obj) {
    GameObject* top = obj;
    while (top->transform_->parent_) top = top->transform_->parent_->gameObject();
    Scene* from = top->scene_;
    Scene* to = persistent_.get();
    if (!from || from == to) return;
    auto& roots = from->roots_;
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (it->get() == top) {
            auto owned = std::move(*it);
            roots.erase(it);
            // Only roots store their scene, so changing this one field moves all descendants too.
            owned->scene_ = to;
            to->roots_.push_back(std::move(owned));
            return;
        }
    }
}

GameObject* Runtime::Find(const std::string& name) const {
    // Walks each tree depth first, parents before children, and returns the first active match.
    // Loaded scenes are searched in load order, the persistent one last.
    auto search = [&](const Scene& s) -> GameObject* {
        std::vector<GameObject*> stack;
        for (auto it = s.roots_.rbegin(); it != s.roots_.rend(); ++it) stack.push_back(it->get());
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            if (g->IsAlive() && g->activeInHierarchy() && g->Name() == name) return g;
            auto& ch = g->transform_->children_;
            for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(it->get());
        }
        return nullptr;
    };
    for (auto& s : scenes_)
        if (auto* g = search(*s)) return g;
    return search(*persistent_);
}

// ---- scenes ----

std::shared_ptr<AsyncOperation> Runtime::RequestLoad(const std::string& name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    // Nothing loads yet; the operation completes when ProcessSceneRequests reaches it.
    sceneRequests_.push_back({name, mode, false, op});
    return op;
}

std::shared_ptr<AsyncOperation> Runtime::RequestUnload(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    sceneRequests_.push_back({name, LoadSceneMode::Single, true, op});
    return op;
}

bool Runtime::SetActive(Scene* scene) {
    // Only scenes in `scenes_` qualify, so the persistent scene is refused.
    for (auto& s : scenes_)
        if (s.get() == scene) { activeScene_ = scene; return true; }
    return false;
}

void Runtime::ProcessSceneRequests() {
    while (!sceneRequests_.empty()) {
        // Requests made while this batch runs are handled in the same call, after the batch. Each
        // operation completes on failure too, so a caller waiting on it is not left hanging.
        auto requests = std::move(sceneRequests_);
        sceneRequests_.clear();
        for (auto& r : requests) {
            if (r.unload) {
                Scene* target = nullptr;
                for (auto& s : scenes_)
                    if (s->name() == r.name) { target = s.get(); break; }
                if (!target) {
                    r.op->Complete("scene \"" + r.name + "\" is not loaded");
                    continue;
                }
                UnloadSceneNow(target);
                r.op->Complete();
                continue;
            }
            std::string error;
            if (LoadSceneNow(r.name, r.mode, error)) {
                r.op->Complete();
            } else {
                Log::ErrorF("Scene \"{}\" could not be loaded: {}", r.name, error);
                r.op->Complete(error);
            }
        }
    }
}

bool Runtime::LoadSceneNow(const std::string& name, LoadSceneMode mode, std::string& error) {
    auto scene = std::make_unique<Scene>(name, -1);
    if (!sceneSource_) {
        // Without content a scene is empty (unit tests).
    }
    // The old scenes go before the new one is built, so a failed Single load does not bring them
    // back.
    if (mode == LoadSceneMode::Single) {
        std::vector<Scene*> old;
        for (auto& s : scenes_) old.push_back(s.get());
        for (Scene* s : old) UnloadSceneNow(s);
        ProcessDestroyQueue();
    }
    Scene* raw = scene.get();
    scenes_.push_back(std::move(scene));
    Scene* previousActive = activeScene_;
    activeScene_ = raw;  // objects made while loading belong to the new scene
    bool ok = true;
    {
        // Holds activation back until the scene is complete. A failed scene is torn down inside
        // the scope, so its components are dead before the pending list is processed.
        ConstructionScope scope;
        if (sceneSource_) ok = sceneSource_(*raw, error);
        if (!ok) {
            // Nothing of a failed scene stays.
            while (!raw->roots_.empty()) DestroyGameObjectTree(raw->roots_.back().get());
        }
    }
    if (!ok) {
        std::erase_if(scenes_, [raw](const std::unique_ptr<Scene>& s) { return s.get() == raw; });
        // After a Single load `previousActive` points to a freed scene and must not be restored.
        activeScene_ = mode == LoadSceneMode::Single ? nullptr : previousActive;
        if (!activeScene_ && !scenes_.empty()) activeScene_ = scenes_.front().get();
        return false;
    }
    raw->loaded_ = true;
    // An additive load borrows the active role only while loading; it keeps it if no scene was
    // active before.
    if (mode == LoadSceneMode::Additive && previousActive) activeScene_ = previousActive;
    sceneLoaded.Invoke(raw, mode);
    return true;
}

void Runtime::UnloadSceneNow(Scene* scene) {
    while (!scene->roots_.empty()) DestroyGameObjectTree(scene->roots_.back().get());
    scene->loaded_ = false;
    // Listeners receive the scene empty but still allocated, so they can read its name; they must
    // not keep the pointer.
    sceneUnloaded.Invoke(scene);
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [scene](auto& s) { return s.get() == scene; });
    // Holds the scene until the function returns, after the active scene has been replaced.
    std::unique_ptr<Scene> owned;
    if (it != scenes_.end()) {
        owned = std::move(*it);
        scenes_.erase(it);
    }
    if (activeScene_ == scene) activeScene_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

}  // namespace Engine
