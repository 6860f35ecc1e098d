/*
 * Plays layered state machines of clips on a node tree. Compile turns the controller into tables,
 * and Advance, called through AnimatorSystem, takes each layer through its time step, events, end
 * notice and transitions, then writes the pose if the state still stands. Receivers, listeners and
 * active-flag changes can run code that plays another state, swaps the controller or destroys the
 * animator. The steps therefore hold on to the compiled tables and compare life token, tables and
 * generation after calling out. Parameter and state calls go through EnsureReady first, so a
 * changed controller is picked up there.
 */
#include "tarn/engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Transform.h"

namespace Engine {

namespace {

// AnimationClip.cpp has its own copy of this list, which decides what Validate accepts and how a
// curve blends, so a new property has to be added in both.
enum class Prop { Position, Euler, Rotation, Scale, Active, Unknown };

Prop PropOf(const std::string& name) {
    if (name == "localPosition") return Prop::Position;
    if (name == "localEulerAngles") return Prop::Euler;
    if (name == "localRotation") return Prop::Rotation;
    if (name == "localScale") return Prop::Scale;
    if (name == "active") return Prop::Active;
    return Prop::Unknown;
}

// The animators of a runtime, advanced once per frame after the components' Update.
struct AnimatorSystem {
    // Stays -1 until the system is registered with the runtime, so that Get registers it once.
    int systemId = -1;
    // Entered by OnEnable and taken out by OnDisable.
    std::vector<Animator*> animators;

    // Null when there is no current runtime, which callers must check. The registered lambda
    // refers to the service itself, not to a copy.
    static AnimatorSystem* Get() {
        Runtime* rt = Runtime::TryCurrent();
        if (!rt) return nullptr;
        auto& s = rt->Service<AnimatorSystem>();
        if (s.systemId < 0) s.systemId = rt->AddSystem(FramePhase::Update, 100, [&s] { s.Tick(); });
        return &s;
    }
    void Tick() {
        // Advance can run handlers that enable, disable or destroy animators, so the loop goes
        // over a copy of the list. Each one is checked again at its turn: one disabled earlier in
        // the same tick is passed over, and one added during it waits for the next.
        std::vector<Ref<Animator>> snapshot(animators.begin(), animators.end());
        float dt = Time::deltaTime();
        for (auto& a : snapshot)
            if (Animator* p = a.Get(); p && p->isActiveAndEnabled()) p->Advance(dt);
    }
};

}  // namespace

// The controller turned into indices, once per controller.
struct Animator::Compiled {
    // `param` is the name's hash, the key into params_, not a position. The type is kept so that
    // TakeTransition can tell which conditions are triggers.
    struct Condition {
        int param;
        AnimatorParameterType type;
        AnimatorConditionMode mode;
        float threshold;
    };
    // `destination` is an index into the states of the same layer and is never negative, because
    // Compile drops transitions without a target.
    struct Transition {
        int destination;
        std::vector<Condition> conditions;
        bool hasExitTime;
        float exitTime;
        float offset;
        bool toSelf;
    };
    // Points at the clip's own curve rather than a copy, so the clip must live as long as these
    // tables.
    struct Curve {
        Prop prop;
        const AnimationCurve* curve;
        CurveBlend blend;
    };
    struct State {
        std::string name;
        int hash;
        float length;
        bool loop;
        float speed;
        std::vector<Transition> transitions;
        std::vector<const AnimationEvent*> events;  // in time order
        std::vector<Curve> curves;
        bool setsActive = false;  // a curve of the active flag, whose hooks may change the animator
    };
    struct Layer {
        std::string name;
        std::vector<State> states;
        // Tried before the current state's own transitions, whichever state that is.
        std::vector<Transition> any;
        int defaultState = -1;
    };
    // Keeps the controller alive while a running step still holds these tables, even after the
    // animator has moved to another controller.
    std::shared_ptr<const AnimatorController> source;
    std::vector<Layer> layers;
};

// The token whose weak copies tell Disposables and running steps whether the animator still
// exists.
Animator::Animator() : alive_(std::make_shared<bool>(true)) {}

Animator::~Animator() {
    // Reset before the listeners are told, so that whatever they run, and any step further up the
    // call stack, already sees the animator as gone.
    alive_.reset();
    stateEnded_.OnCompleted();
}

// 32-bit FNV-1a over the bytes. The result may be negative as an int, and two names can share one,
// which is why several callers compare the name too.
int Animator::StringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void Animator::Warn(const std::string& message) const {
    // The set remembers each text, so a problem met every frame is logged once. Compile does not
    // clear it.
    if (warned_.insert(message).second) {
        std::string who = gameObject() ? gameObject()->Name() : std::string("?");
        Log::WarningF("Animator on \"{}\": {}", who, message);
    }
}

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    // Compiles at once, which enters the default states. Setting the same controller again changes
    // nothing, since only the pointer is compared.
    EnsureReady();
}

bool Animator::EnsureReady() {
    // The second test drops tables left over when there is no controller. Without a controller and
    // without tables nothing is compiled again, and the result is false.
    if (controller_.get() != compiledFor_ || (!controller_ && compiled_)) Compile();
    return compiled_ != nullptr;
}

void Animator::Compile() {
    // Set first, so that a hook run by Enter below that comes back through EnsureReady does not
    // start a second compile of the same controller.
    compiledFor_ = controller_.get();
    compiled_.reset();
    layers_.clear();
    // Parameter values do not survive a change of controller; they start again from the new one's
    // defaults.
    params_.clear();
    bound_.clear();
    boundDone_.clear();
    // Counted on and not reset, so a generation noted under the old controller cannot match a
    // state entered under the new one.
    ++generation_;
    if (!controller_) return;
    const AnimatorController& src = *controller_;
    std::string error;
    // A failed check is only logged. What can be used is still compiled below.
    if (!src.Validate(error)) {
        std::string who = gameObject() ? gameObject()->Name() : std::string("?");
        Log::ErrorF("Animator on \"{}\": controller \"{}\": {}; the faulty parts are left out", who, src.name, error);
    }
    auto c = std::make_shared<Compiled>();
    c->source = controller_;
    for (const auto& p : src.parameters) {
        int id = StringToHash(p.name);
        // The map is keyed by hash, so the first parameter wins over a later one of the same name
        // or the same hash.
        if (p.name.empty() || params_.count(id)) continue;
        params_[id] = Param{p.name, p.type, p.defaultFloat, p.defaultInt, p.defaultBool};
    }
    for (const auto& layer : src.layers) {
        Compiled::Layer cl;
        cl.name = layer.name;
        // Gives the position in the source layer. That equals the position in the compiled layer
        // only because the loop below adds every state in order, so no state may be skipped there,
        // not even one with a faulty clip.
        auto stateIndex = [&](const std::string& name) {
            for (std::size_t i = 0; i < layer.states.size(); ++i)
                if (layer.states[i].name == name) return static_cast<int>(i);
            return -1;
        };
        auto compileTransition = [&](const AnimatorTransition& t, std::vector<Compiled::Transition>& out) {
            Compiled::Transition ct{stateIndex(t.destination), {}, t.hasExitTime, t.exitTime, t.offset, t.canTransitionToSelf};
            // With neither a condition nor an exit time a transition would pass on every update,
            // so it is left out like one without a target.
            if (ct.destination < 0 || (t.conditions.empty() && !t.hasExitTime)) return;
            for (const auto& cond : t.conditions) {
                int id = StringToHash(cond.parameter);
                auto it = params_.find(id);
                // One unknown parameter drops the whole transition; leaving out just that
                // condition would make it pass more easily. The name is compared because another
                // name may have the same hash.
                if (it == params_.end() || it->second.name != cond.parameter) return;  // never taken
                ct.conditions.push_back({id, it->second.type, cond.mode, cond.threshold});
            }
            out.push_back(std::move(ct));
        };
        for (const auto& st : layer.states) {
            Compiled::State cs;
            cs.name = st.name;
            cs.hash = StringToHash(st.name);
            const AnimationClip* clip = st.Clip();
            std::string why;
            // A faulty clip leaves a state without curves or events that does not loop.
            if (clip && !clip->Validate(why)) clip = nullptr;
            // A state without a clip lasts 1 second, so exit times still work: 0.5 is reached
            // after half a second at normal speed.
            cs.length = clip ? clip->Duration() : 1.f;
            cs.loop = clip && clip->loop;
            // A negative speed is kept here, but Advance treats it as 0.
            cs.speed = std::isfinite(st.speed) ? st.speed : 1.f;
            if (clip) {
                for (const auto& e : clip->events) cs.events.push_back(&e);
                // FireEvents stops at the first event past the end, so it needs time order. The
                // stable sort keeps events of equal time in the clip's order, and sorting pointers
                // leaves the clip alone.
                std::stable_sort(cs.events.begin(), cs.events.end(),
                                 [](const AnimationEvent* a, const AnimationEvent* b) { return a->time < b->time; });
                // A curve without keys would sample as zeros and, for instance, shrink a node to
                // nothing, so it is left out.
                for (const auto& curve : clip->curves)
                    if (!curve.keys.empty()) {
                        cs.curves.push_back({PropOf(curve.property), &curve, BlendOf(curve)});
                        cs.setsActive = cs.setsActive || cs.curves.back().prop == Prop::Active;
                    }
            }
            for (const auto& t : st.transitions) compileTransition(t, cs.transitions);
            cl.states.push_back(std::move(cs));
        }
        for (const auto& t : layer.anyStateTransitions) compileTransition(t, cl.any);
        cl.defaultState = layer.defaultState.empty() ? (cl.states.empty() ? -1 : 0) : stateIndex(layer.defaultState);
        // A default name that matches no state falls back to the first state. An empty layer keeps
        // -1 and is passed over everywhere.
        if (cl.defaultState < 0 && !cl.states.empty()) cl.defaultState = 0;
        c->layers.push_back(std::move(cl));
    }
    // Tables, layer states and binding slots must all be in place before Enter, which reads them.
    compiled_ = c;
    layers_.resize(c->layers.size());
    bound_.resize(c->layers.size());
    boundDone_.resize(c->layers.size());
    for (std::size_t l = 0; l < c->layers.size(); ++l) {
        bound_[l].resize(c->layers[l].states.size());
        boundDone_[l].assign(c->layers[l].states.size(), false);
        // Writes the first pose right away. Events at time 0 wait for the first Advance, which the
        // last argument asks for.
        if (c->layers[l].defaultState >= 0) Enter(static_cast<int>(l), c->layers[l].defaultState, 0.f, true);
    }
}

void Animator::OnEnable() {
    if (auto* s = AnimatorSystem::Get()) {
        // The search keeps an animator from being listed, and so advanced, twice.
        if (std::find(s->animators.begin(), s->animators.end(), this) == s->animators.end()) s->animators.push_back(this);
    }
    // Does nothing when the controller is already compiled, so a re-enabled animator goes on from
    // the state and time it had.
    EnsureReady();
}

void Animator::OnDisable() {
    if (auto* s = AnimatorSystem::Get()) std::erase(s->animators, this);
}

// ---- parameters ----

Animator::Param* Animator::Lookup(int id, std::string_view name, AnimatorParameterType type) {
    // A compile refills params_, so this comes before the search, and the pointer returned is good
    // only until the next compile.
    EnsureReady();
    auto it = params_.find(id);
    // The order must match AnimatorParameterType, whose value is the index.
    static const char* kTypes[] = {"Float", "Int", "Bool", "Trigger"};
    std::string label = name.empty() ? "#" + std::to_string(id) : "\"" + std::string(name) + "\"";
    if (it == params_.end()) {
        Warn("no parameter " + label);
        return nullptr;
    }
    if (it->second.type != type) {
        Warn("parameter " + label + " is a " + kTypes[static_cast<int>(it->second.type)] + ", not a " +
             kTypes[static_cast<int>(type)]);
        return nullptr;
    }
    return &it->second;
}

const Animator::Param* Animator::LookupConst(int id, std::string_view name, AnimatorParameterType type) const {
    // Reading through a const animator may still compile the controller, hence the cast.
    return const_cast<Animator*>(this)->Lookup(id, name, type);
}

// In this group a missing parameter or one of another type is warned about; setters then change
// nothing and getters give 0 or false. There is no conversion, so SetFloat on an Int parameter is
// refused.
void Animator::SetInteger(std::string_view n, int v) { if (auto* p = Lookup(StringToHash(n), n, AnimatorParameterType::Int)) p->i = v; }
void Animator::SetInteger(int id, int v) { if (auto* p = Lookup(id, {}, AnimatorParameterType::Int)) p->i = v; }
int Animator::GetInteger(std::string_view n) const { auto* p = LookupConst(StringToHash(n), n, AnimatorParameterType::Int); return p ? p->i : 0; }
int Animator::GetInteger(int id) const { auto* p = LookupConst(id, {}, AnimatorParameterType::Int); return p ? p->i : 0; }
void Animator::SetFloat(std::string_view n, float v) { if (auto* p = Lookup(StringToHash(n), n, AnimatorParameterType::Float)) p->f = v; }
void Animator::SetFloat(int id, float v) { if (auto* p = Lookup(id, {}, AnimatorParameterType::Float)) p->f = v; }
float Animator::GetFloat(std::string_view n) const { auto* p = LookupConst(StringToHash(n), n, AnimatorParameterType::Float); return p ? p->f : 0.f; }
float Animator::GetFloat(int id) const { auto* p = LookupConst(id, {}, AnimatorParameterType::Float); return p ? p->f : 0.f; }
void Animator::SetBool(std::string_view n, bool v) { if (auto* p = Lookup(StringToHash(n), n, AnimatorParameterType::Bool)) p->b = v; }
void Animator::SetBool(int id, bool v) { if (auto* p = Lookup(id, {}, AnimatorParameterType::Bool)) p->b = v; }
bool Animator::GetBool(std::string_view n) const { auto* p = LookupConst(StringToHash(n), n, AnimatorParameterType::Bool); return p && p->b; }
bool Animator::GetBool(int id) const { auto* p = LookupConst(id, {}, AnimatorParameterType::Bool); return p && p->b; }
// A trigger uses the bool field and stays set until a transition with it among its conditions is
// taken, or until ResetTrigger.
void Animator::SetTrigger(std::string_view n) { if (auto* p = Lookup(StringToHash(n), n, AnimatorParameterType::Trigger)) p->b = true; }
void Animator::SetTrigger(int id) { if (auto* p = Lookup(id, {}, AnimatorParameterType::Trigger)) p->b = true; }
void Animator::ResetTrigger(std::string_view n) { if (auto* p = Lookup(StringToHash(n), n, AnimatorParameterType::Trigger)) p->b = false; }
void Animator::ResetTrigger(int id) { if (auto* p = Lookup(id, {}, AnimatorParameterType::Trigger)) p->b = false; }

// Asks without a warning, and compares the name so that a shared hash does not count.
bool Animator::HasParameter(std::string_view name) const {
    const_cast<Animator*>(this)->EnsureReady();
    auto it = params_.find(StringToHash(name));
    return it != params_.end() && it->second.name == name;
}

// ---- states ----

bool Animator::HasState(int layer, int stateHash) const {
    const_cast<Animator*>(this)->EnsureReady();
    // A negative layer gives false here, while Play takes it to mean all layers.
    if (!compiled_ || layer < 0 || layer >= static_cast<int>(compiled_->layers.size())) return false;
    for (const auto& s : compiled_->layers[static_cast<std::size_t>(layer)].states)
        if (s.hash == stateHash) return true;
    return false;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    // The name is passed along only for the warning text.
    PlayHashed(StringToHash(stateName), layer, normalizedTime, stateName);
}

void Animator::Play(int stateHash, int layer, float normalizedTime) { PlayHashed(stateHash, layer, normalizedTime, {}); }

void Animator::PlayHashed(int stateHash, int layer, float normalizedTime, std::string_view name) {
    if (!EnsureReady()) {
        Warn("Play without a controller");
        return;
    }
    int count = static_cast<int>(compiled_->layers.size());
    // Layer -1 goes through all layers and stops at the first match. Layer 2 tries just that one,
    // or none if there are only two layers, which ends in the warning.
    for (int l = layer < 0 ? 0 : layer; l < (layer < 0 ? count : std::min(layer + 1, count)); ++l) {
        const auto& states = compiled_->layers[static_cast<std::size_t>(l)].states;
        for (std::size_t s = 0; s < states.size(); ++s) {
            if (states[s].hash != stateHash) continue;
            // Playing the current state restarts it. A start above 1 is kept: 1.5 in a looping
            // state begins halfway through its second loop.
            Enter(l, static_cast<int>(s), std::isfinite(normalizedTime) ? std::max(normalizedTime, 0.f) : 0.f, true);
            return;
        }
    }
    std::string label = name.empty() ? "#" + std::to_string(stateHash) : "\"" + std::string(name) + "\"";
    Warn("Play: no state " + label + (layer >= 0 ? " on layer " + std::to_string(layer) : ""));
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    const_cast<Animator*>(this)->EnsureReady();
    AnimatorStateInfo info;
    // An unknown layer, or one without a state, gives the default info.
    if (!compiled_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
    const LayerState& L = layers_[static_cast<std::size_t>(layer)];
    if (L.state < 0) return info;
    const auto& s = compiled_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(L.state)];
    info.name = s.name;
    info.nameHash = s.hash;
    info.normalizedTime = Normalized(layer);
    info.length = s.length;
    info.loop = s.loop;
    info.speed = s.speed;
    return info;
}

int Animator::layerCount() const {
    const_cast<Animator*>(this)->EnsureReady();
    return compiled_ ? static_cast<int>(compiled_->layers.size()) : 0;
}

std::string Animator::GetLayerName(int layer) const {
    // layerCount compiles if needed and is 0 without tables, so the range check also covers the
    // access below.
    if (layer < 0 || layer >= layerCount()) return {};
    return compiled_->layers[static_cast<std::size_t>(layer)].name;
}

int Animator::GetLayerIndex(std::string_view name) const {
    for (int l = 0; l < layerCount(); ++l)
        if (compiled_->layers[static_cast<std::size_t>(l)].name == name) return l;
    return -1;
}

// The layer must have a state. The result is not wrapped: 3 seconds in a state of length 2 give
// 1.5. A state of length 0 jumps from 0 to 1 as soon as time moves.
float Animator::Normalized(int layer) const {
    const LayerState& L = layers_[static_cast<std::size_t>(layer)];
    const auto& s = compiled_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(L.state)];
    if (s.length > 0) return static_cast<float>(L.time / s.length);
    return L.time > 0 ? 1.f : 0.f;
}

void Animator::Bind(int layer, int state, bool warn) {
    auto l = static_cast<std::size_t>(layer);
    auto st = static_cast<std::size_t>(state);
    // Once all nodes are found the state is not searched again, so a node replaced later is picked
    // up only after Rebind.
    if (boundDone_[l][st]) return;
    const auto& s = compiled_->layers[l].states[st];
    auto& refs = bound_[l][st];
    refs.resize(s.curves.size());
    Transform* root = transform();
    // The state stays marked as not bound, so the next call tries again.
    if (!root) return;
    // Nodes that are missing are looked for again until they turn up (they may be made later).
    bool all = true;
    for (std::size_t i = 0; i < s.curves.size(); ++i) {
        if (refs[i]) continue;
        const std::string& path = s.curves[i].curve->path;
        Transform* t = path.empty() ? root : root->Find(path);
        refs[i] = Ref<Transform>(t);
        if (!t) {
            all = false;
            // Enter binds without warning and Advance with it, which gives nodes made just after a
            // state starts time to appear.
            if (warn) Warn("state \"" + s.name + "\" animates \"" + path + "\", which does not exist");
        }
    }
    boundDone_[l][st] = all;
}

void Animator::Rebind() {
    // Forgets the nodes of every state, but only the current states are bound again at once;
    // others are bound when entered.
    for (std::size_t l = 0; l < bound_.size(); ++l) {
        std::fill(boundDone_[l].begin(), boundDone_[l].end(), false);
        for (auto& refs : bound_[l]) std::fill(refs.begin(), refs.end(), Ref<Transform>());
    }
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
        int state = layers_[static_cast<std::size_t>(l)].state;
        if (state < 0) continue;
        Bind(l, state, false);
        // Writes the pose at the unchanged time, without firing events.
        ApplyPose(l);
    }
}

// Puts a layer into a state, binds it and writes its pose at once, so there is no frame with the
// old one. Events are left to the caller or to the next Advance.
void Animator::Enter(int layer, int state, float normalizedTime, bool fresh) {
    LayerState& L = layers_[static_cast<std::size_t>(layer)];
    const auto& s = compiled_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    L.state = state;
    // The start is a share of the length: 1.5 in a state of 2 seconds is 3 seconds.
    L.time = s.length > 0 ? double(normalizedTime) * s.length : 0.0;
    // When set, the next Advance also fires events exactly at the start time. Transitions pass
    // false because they fire those themselves.
    L.freshEntry = fresh;
    L.ended = false;
    // A new number even when the same state is entered again, so that a step in progress notices
    // the restart.
    L.generation = ++generation_;
    Bind(layer, state, false);
    ApplyPose(layer);
}

void Animator::ApplyPose(int layer) {
    const LayerState& L = layers_[static_cast<std::size_t>(layer)];
    if (L.state < 0) return;
    const auto& s = compiled_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(L.state)];
    if (s.curves.empty()) return;
    double time = L.time;
    // Only the sampling time is wrapped or held; L.time runs on. At 5 seconds a looping state of
    // length 2 is sampled at 1 second, one that does not loop at 2.
    if (s.length > 0) time = s.loop ? std::fmod(time, double(s.length)) : std::min(time, double(s.length));
    const float t = static_cast<float>(time);
    // Uses no member of the animator, as a hook run by SetActive may change it. The target is null
    // for a node that is missing.
    auto write = [t](Transform* target, const Compiled::Curve& c) {
        if (!target) return;
        const Vector4 v = SampleCurve(*c.curve, t, c.blend);
        switch (c.prop) {
        case Prop::Position: target->SetLocalPosition(Vector3(v)); break;
        case Prop::Euler: target->SetLocalRotation(Euler(v.x, v.y, v.z)); break;
        case Prop::Rotation: target->SetLocalRotation(Quaternion(v.w, v.x, v.y, v.z)); break;
        case Prop::Scale: target->SetLocalScale(Vector3(v)); break;
        case Prop::Active: target->gameObject()->SetActive(v.x > 0.5f); break;
        case Prop::Unknown: break;
        }
    };
    const auto& bound = bound_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(L.state)];
    if (!s.setsActive) {
        // Writing a transform runs nothing, so the bindings are read in place.
        for (std::size_t i = 0; i < s.curves.size() && i < bound.size(); ++i) write(bound[i].Get(), s.curves[i]);
        return;
    }
    // Copy: setting an active flag may run hooks that change this animator.
    auto refs = bound;
    // Keeps the tables that `s` and its curves belong to, should a hook change the controller
    // midway.
    auto keep = compiled_;
    for (std::size_t i = 0; i < s.curves.size() && i < refs.size(); ++i) write(refs[i].Get(), s.curves[i]);
}

// ---- events ----

Disposable Animator::AddEventReceiver(std::string functionName, std::function<void()> fn) {
    return AddEventReceiver(std::move(functionName), [fn = std::move(fn)](const AnimationEvent&) { fn(); });
}

Disposable Animator::AddEventReceiver(std::string functionName, std::function<void(const AnimationEvent&)> fn) {
    // Functions cannot be compared, so the number marks which receiver the Disposable removes.
    // Several receivers may share a name and are called in the order they were added.
    std::uint64_t id = ++nextReceiver_;
    receivers_[functionName].push_back({id, std::move(fn)});
    std::weak_ptr<bool> alive = alive_;
    return Disposable([this, alive, name = std::move(functionName), id] {
        // The Disposable may be used after the animator is gone, so the token is checked before
        // any member is touched.
        if (alive.expired()) return;
        auto it = receivers_.find(name);
        if (it == receivers_.end()) return;
        std::erase_if(it->second, [id](const Receiver& r) { return r.id == id; });
        // With the empty list removed, Dispatch again sees that the event has no receiver.
        if (it->second.empty()) receivers_.erase(it);
    });
}

void Animator::Dispatch(const AnimationEvent& e) {
    auto it = receivers_.find(e.functionName);
    if (it == receivers_.end()) {
        Warn("no receiver for the animation event \"" + e.functionName + "\"");
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    // A receiver may add or remove receivers, so the loop runs over a copy. One removed during the
    // event is still called for it.
    auto copy = it->second;
    for (auto& r : copy) {
        // An earlier receiver may have destroyed the animator.
        if (alive.expired()) return;
        r.fn(e);
    }
}

// Fires the events after `from` up to and including `to`, or also those at `from` when inclusive.
// An event at 0.5 thus fires in the step from 0 to 0.5 and not again in the next. False means that
// a handler destroyed the animator, changed the controller or started another state on this layer,
// and the caller must not go on with the old one.
bool Animator::FireEvents(int layer, double from, double to, bool inclusive) {
    const auto keep = compiled_;
    const LayerState& L = layers_[static_cast<std::size_t>(layer)];
    const std::uint64_t gen = L.generation;
    const auto& s = keep->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(L.state)];
    if (s.events.empty()) return true;
    std::weak_ptr<bool> alive = alive_;
    auto due = [&](double at) { return (inclusive ? at >= from : at > from) && at <= to; };
    auto fire = [&](const AnimationEvent& e) {
        Dispatch(e);
        // The life check comes first because the other two read members.
        return !alive.expired() && compiled_ == keep && layers_[static_cast<std::size_t>(layer)].generation == gen;
    };
    if (!s.loop || s.length <= 0) {
        for (const AnimationEvent* e : s.events) {
            // An event past a set length is not reached, for example one at 1.5 in a clip of
            // length 1. The small margin allows for rounding.
            if (e->time > s.length + 1e-6f) break;
            if (due(e->time) && !fire(*e)) return false;
        }
        return true;
    }
    double len = s.length;
    // Finds the loops that the step touches. With length 2, a step from 1.9 to 4.1 covers loops 0
    // to 2, and an event at 0.5 fires once, at 2.5.
    long long first = static_cast<long long>(std::floor(from / len));
    long long last = static_cast<long long>(std::floor(to / len));
    first = std::max(first, last - 1000);  // a jump over many loops fires the last thousand
    for (long long c = first; c <= last; ++c) {
        for (const AnimationEvent* e : s.events) {
            double at = static_cast<double>(c) * len + e->time;
            if (due(at) && !fire(*e)) return false;
        }
    }
    return true;
}

// ---- the frame ----

bool Animator::TakeTransition(int layer, float prevNorm, float norm) {
    // Transitions from any state come first, then the current state's own, each in list order; the
    // first that passes is taken.
    const auto& cl = compiled_->layers[static_cast<std::size_t>(layer)];
    const LayerState& L = layers_[static_cast<std::size_t>(layer)];
    const auto& current = cl.states[static_cast<std::size_t>(L.state)];
    auto passes = [&](const Compiled::Transition& t) {
        if (t.hasExitTime) {
            float e = t.exitTime;
            if (!current.loop) {
                // Without looping the exit time counts as reached from then on, so the conditions
                // may come true later.
                if (norm < e) return false;
            } else {
                // The first pass over the exit time after the previous update, in any loop.
                float at = prevNorm < e || e >= 1.f ? e : e + std::floor(prevNorm - e) + 1.f;
                // The update must cross the moment. With exit time 0.75, a step from 1.6 to 1.8
                // crosses 1.75 and passes, while 1.8 to 1.9 waits for 2.75. An exit time of 1 or
                // more is a single moment counted across loops.
                if (at <= prevNorm || at > norm) return false;
            }
        }
        for (const auto& c : t.conditions) {
            // The lookup finds the parameter because Compile dropped transitions that name an
            // unknown one.
            const Param& p = params_.at(c.param);
            bool ok = false;
            switch (c.mode) {
            case AnimatorConditionMode::If: ok = p.b; break;
            case AnimatorConditionMode::IfNot: ok = !p.b; break;
            case AnimatorConditionMode::Greater: ok = (p.type == AnimatorParameterType::Int ? float(p.i) : p.f) > c.threshold; break;
            case AnimatorConditionMode::Less: ok = (p.type == AnimatorParameterType::Int ? float(p.i) : p.f) < c.threshold; break;
            // The threshold is a float and is rounded to the nearest whole number first, so 2.6
            // compares as 3.
            case AnimatorConditionMode::Equals: ok = p.i == static_cast<int>(std::lround(c.threshold)); break;
            case AnimatorConditionMode::NotEqual: ok = p.i != static_cast<int>(std::lround(c.threshold)); break;
            }
            if (!ok) return false;
        }
        return true;
    };
    const Compiled::Transition* taken = nullptr;
    for (const auto& t : cl.any) {
        // Otherwise a condition that stays true would restart the state on every update.
        if (t.destination == L.state && !t.toSelf) continue;
        if (passes(t)) {
            taken = &t;
            break;
        }
    }
    if (!taken)
        for (const auto& t : current.transitions)
            if (passes(t)) {
                taken = &t;
                break;
            }
    if (!taken) return false;
    // Only the triggers of the transition taken are used up. This comes before Enter, so one set
    // anew by a hook that Enter runs stays set.
    for (const auto& c : taken->conditions)
        if (c.type == AnimatorParameterType::Trigger) params_.at(c.param).b = false;
    Enter(layer, taken->destination, std::isfinite(taken->offset) ? std::max(taken->offset, 0.f) : 0.f, false);
    const LayerState& now = layers_[static_cast<std::size_t>(layer)];
    // From and to are the same time and inclusive, so just the events exactly at the entry point
    // fire.
    FireEvents(layer, now.time, now.time, true);
    return true;
}

// The order matters: events of the time passed, then the end notice, then transitions, and the
// pose last, so that a state that is being left does not write one more pose.
void Animator::Advance(float deltaTime) {
    if (!EnsureReady()) return;
    // `s` below refers into these tables, which a handler could otherwise free by changing the
    // controller.
    const auto keep = compiled_;
    std::weak_ptr<bool> alive = alive_;
    // Negative speeds stop the motion rather than play it backwards.
    const float rate = std::max(speed_, 0.f);
    const float dt = std::isfinite(deltaTime) ? std::max(deltaTime, 0.f) : 0.f;
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
        auto& L = layers_[static_cast<std::size_t>(l)];
        if (L.state < 0) continue;
        const auto& s = keep->layers[static_cast<std::size_t>(l)].states[static_cast<std::size_t>(L.state)];
        const std::uint64_t gen = L.generation;
        const float prevNorm = Normalized(l);
        const double from = L.time;
        // Kept as a double so that small steps still add up after a long run. A frame of 0.02 at
        // rate 2 and state speed 1.5 adds 0.06 seconds.
        L.time = from + double(dt) * rate * std::max(s.speed, 0.f);
        const bool inclusive = L.freshEntry;
        // Cleared before the events fire, because a handler that calls Play sets it again for the
        // new state and that must last until the next update.
        L.freshEntry = false;
        const double to = L.time;
        bool steady = FireEvents(l, from, to, inclusive);
        // After a change of controller `L` no longer refers to a valid layer, so the whole update
        // ends here.
        if (alive.expired() || compiled_ != keep) return;
        if (!steady) continue;  // a handler started another state; it has its pose
        const float norm = Normalized(l);
        if (!s.loop && !L.ended && norm >= 1.f) {
            // Makes the notice come once per entry, as Enter clears it. It is set before the
            // listeners run, so a state they start keeps its own cleared flag.
            L.ended = true;
            stateEnded_.OnNext(AnimatorStateEvent{l, s.name});
            if (alive.expired() || compiled_ != keep) return;
            // A listener started another state on this layer, and Enter has already written its
            // pose.
            if (layers_[static_cast<std::size_t>(l)].generation != gen) continue;
        }
        // The new state begins at its offset; time left over from this step is not carried into
        // it.
        if (TakeTransition(l, prevNorm, norm)) {
            if (alive.expired() || compiled_ != keep) return;
            continue;
        }
        // Looks again for nodes still missing, this time with a warning, before the pose is
        // written.
        Bind(l, L.state, true);
        ApplyPose(l);
    }
}

}  // namespace Engine
