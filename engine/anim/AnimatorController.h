#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarn/engine/anim/AnimationClip.h"
#include "tarn/engine/content/JsonRecord.h"

namespace Engine {

// Kinds of animator parameters. In data they are written by name ("Int", "Float", "Bool",
// "Trigger") or by number.
enum class AnimatorParameterType : int { Float = 0, Int = 1, Bool = 2, Trigger = 3 };

// How a condition compares its parameter: If / IfNot for bools and triggers, Greater / Less for
// numbers, Equals / NotEqual for integers.
enum class AnimatorConditionMode : int { If = 0, IfNot = 1, Greater = 2, Less = 3, Equals = 4, NotEqual = 5 };

template <>
struct FieldCodec<AnimatorParameterType> {
    static bool Read(AnimatorParameterType& out, const nlohmann::json& j, JsonReadContext& ctx);
    static nlohmann::json Write(const AnimatorParameterType& v, const JsonWriteContext&);
    static nlohmann::json Schema();
};
template <>
struct FieldCodec<AnimatorConditionMode> {
    static bool Read(AnimatorConditionMode& out, const nlohmann::json& j, JsonReadContext& ctx);
    static nlohmann::json Write(const AnimatorConditionMode& v, const JsonWriteContext&);
    static nlohmann::json Schema();
};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;

    template <class V>
    void VisitFields(V& v) {
        v("name", name);
        v("type", type);
        v("defaultFloat", defaultFloat);
        v("defaultInt", defaultInt);
        v("defaultBool", defaultBool);
    }
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;

    template <class V>
    void VisitFields(V& v) {
        v("parameter", parameter);
        v("mode", mode);
        v("threshold", threshold);
    }
};

// A change of state. It is taken when all its conditions hold and, with `hasExitTime`, once the
// state's normalized time has reached `exitTime` (for a looping state: when it passes
// exitTime in any loop, for exitTime below 1). Triggers used by the taken transition are reset.
// Changes are immediate (no cross-fade); the new state starts at `offset` (normalized).
struct AnimatorTransition {
    std::string destination;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float offset = 0;
    bool canTransitionToSelf = false;  // for transitions from any state

    template <class V>
    void VisitFields(V& v) {
        v("destination", destination);
        v("conditions", conditions);
        v("hasExitTime", hasExitTime);
        v("exitTime", exitTime);
        v("offset", offset);
        v("canTransitionToSelf", canTransitionToSelf);
    }
};

// A state plays a clip given by address ("clip") or written in place ("motion"); a state without
// either lasts one second and moves nothing.
struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    std::optional<AnimationClip> motion;
    float speed = 1;
    std::vector<AnimatorTransition> transitions;

    template <class V>
    void VisitFields(V& v) {
        v("name", name);
        v("clip", clip);
        v("motion", motion);
        v("speed", speed);
        v("transitions", transitions);
    }
    const AnimationClip* Clip() const { return motion ? &*motion : clip.get(); }
};

struct AnimatorLayer {
    std::string name;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;

    template <class V>
    void VisitFields(V& v) {
        v("name", name);
        v("defaultState", defaultState);
        v("states", states);
        v("anyStateTransitions", anyStateTransitions);
    }
};

// The state machines of an animator, as data (an asset loaded by address, or built in code).
// Later layers win where two layers animate the same property.
struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    template <class V>
    void VisitFields(V& v) {
        v("name", name);
        v("parameters", parameters);
        v("layers", layers);
    }

    // Every reference resolves and every clip is well formed; false with the first problem
    // ("layers[0].states[2].transitions[0]: no state \"Rnu\"").
    bool Validate(std::string& error) const;
};

}  // namespace Engine
