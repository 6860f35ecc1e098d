#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tarn/engine/anim/AnimatorController.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/rx/Subject.h"

namespace Engine {

// What a layer plays now.
struct AnimatorStateInfo {
    std::string name;          // empty when the layer plays nothing
    int nameHash = 0;
    float normalizedTime = 0;  // 0 at the start, 1 at the end of the first pass; keeps growing
                               // (loops count up, a finished non-looping state stays at 1 or more)
    float length = 0;          // seconds of one pass at speed 1
    bool loop = false;
    float speed = 1;           // the state's speed (the animator's speed is separate)
    bool IsName(std::string_view n) const { return !name.empty() && name == n; }
};

// A non-looping state reached its end (normalized time 1) on `layer`.
struct AnimatorStateEvent {
    int layer = 0;
    std::string stateName;
};

// Plays an AnimatorController on its object. Every frame (after the components' Update, so that
// parameters set in Update count in the same frame) each layer advances by the frame's scaled
// time × speed × the state's speed, fires the clip's events that fall due, reports the end of
// non-looping states, takes at most one transition, and poses the nodes.
//
// A state entered by Play before the frame's animator update plays during that update; a state
// entered by a transition in an update starts playing in the next one (its events at the entry
// time fire at once). The state is kept while the object is inactive.
class Animator final : public Component {
public:
    Animator();
    ~Animator() override;

    // A controller that does not validate is used with its faulty parts left out (logged once).
    void SetController(std::shared_ptr<AnimatorController> controller);
    const AnimatorController* runtimeAnimatorController() const { return controller_.get(); }

    // Playback speed of the whole animator (0 stops it where it is; negative is taken as 0).
    float speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }

    // A stable hash of a parameter or state name, for the overloads taking an id.
    static int StringToHash(std::string_view name);

    // Unknown parameters and parameters of another type are left alone with a warning (once).
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value);
    int GetInteger(std::string_view name) const;
    int GetInteger(int id) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(int id) const;
    // A trigger stays set until a transition uses it or it is reset.
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    bool HasParameter(std::string_view name) const;

    // Starts a state at `normalizedTime` at once. layer -1: the first layer that has the state.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);
    void Play(int stateHash, int layer = -1, float normalizedTime = 0);
    bool HasState(int layer, int stateHash) const;

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    int layerCount() const;
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(std::string_view name) const;

    // Receivers of animation events by function name; the handle removes the receiver
    // (tie it to the component that owns the method: `.AddTo(this)`).
    Disposable AddEventReceiver(std::string functionName, std::function<void()> fn);
    Disposable AddEventReceiver(std::string functionName, std::function<void(const AnimationEvent&)> fn);

    Observable<AnimatorStateEvent> OnStateEndedAsObservable() const { return stateEnded_.AsObservable(); }

    // Advances by `deltaTime` seconds (the frame loop does this; previews and tools may too).
    void Advance(float deltaTime);
    // Finds the animated nodes again (after nodes were added or renamed).
    void Rebind();

    template <class V>
    void VisitFields(V& v) {
        v("controller", controller_);
        v("speed", speed_);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Compiled;
    struct LayerState {
        int state = -1;
        double time = 0;           // seconds into the state (double: frame steps add up exactly enough)
        bool freshEntry = false;   // events at the entry time are still due
        bool ended = false;        // the end was reported for this entry
        std::uint64_t generation = 0;
    };
    struct Param {
        std::string name;
        AnimatorParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Receiver {
        std::uint64_t id;
        std::function<void(const AnimationEvent&)> fn;
    };

    bool EnsureReady();
    void PlayHashed(int stateHash, int layer, float normalizedTime, std::string_view name);
    void Compile();
    void Enter(int layer, int state, float normalizedTime, bool fresh);
    // False when a handler changed what plays (or ended the animator): stop working on the layer.
    bool FireEvents(int layer, double from, double to, bool inclusive);
    void Dispatch(const AnimationEvent& e);
    bool TakeTransition(int layer, float prevNorm, float norm);
    void ApplyPose(int layer);
    void Bind(int layer, int state, bool warn);
    float Normalized(int layer) const;
    Param* Lookup(int id, std::string_view name, AnimatorParameterType type);
    const Param* LookupConst(int id, std::string_view name, AnimatorParameterType type) const;
    void Warn(const std::string& message) const;

    std::shared_ptr<AnimatorController> controller_;
    std::shared_ptr<Compiled> compiled_;
    const AnimatorController* compiledFor_ = nullptr;
    float speed_ = 1;
    std::vector<LayerState> layers_;
    std::map<int, Param> params_;
    // Bound nodes per layer, state and curve.
    std::vector<std::vector<std::vector<Ref<Transform>>>> bound_;
    std::vector<std::vector<bool>> boundDone_;
    std::map<std::string, std::vector<Receiver>, std::less<>> receivers_;
    std::uint64_t nextReceiver_ = 0;
    std::uint64_t generation_ = 0;
    mutable std::set<std::string> warned_;
    Subject<AnimatorStateEvent> stateEnded_;
    std::shared_ptr<bool> alive_;
};

}  // namespace Engine
