/*
 * Turns the two animator enums into JSON and back, and checks that a controller's data holds
 * together. One pair of name tables drives reading, writing, the schemas and the wording of error
 * messages, so these agree as long as the tables follow the enums. Validation walks parameters
 * first, then each layer's default state, states, clips and transitions, and stops at the first
 * problem with a path to it. The controller itself is not changed, and the error string is written
 * only on failure.
 */
#include "tarn/engine/anim/AnimatorController.h"

#include <array>
#include <cmath>

namespace Engine {

namespace {
// The position is the enum's value: Bool is 2, so "Bool" must stand at index 2. Reordering either
// side alone would silently change what existing data means.
constexpr std::array<const char*, 4> kTypeNames{"Float", "Int", "Bool", "Trigger"};
constexpr std::array<const char*, 6> kModeNames{"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"};

// Accepts the exact, case-sensitive name or its index. On failure `out` keeps its earlier value
// and the context gets the list of valid names.
template <class E, std::size_t N>
bool ReadNamed(E& out, const nlohmann::json& j, JsonReadContext& ctx, const std::array<const char*, N>& names) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        for (std::size_t i = 0; i < N; ++i)
            if (s == names[i]) {
                out = static_cast<E>(i);
                return true;
            }
    } else if (j.is_number_integer()) {
        // The range is tested on the wide value before the cast, so 4294967296 is refused rather
        // than cut down to 0. A number written as 1.0 is no integer in nlohmann::json and fails
        // too.
        auto v = j.get<long long>();
        if (v >= 0 && v < static_cast<long long>(N)) {
            out = static_cast<E>(v);
            return true;
        }
    }
    std::string list;
    for (auto* n : names) list += list.empty() ? n : std::string(", ") + n;
    return ctx.Fail("expected one of " + list);
}

const AnimatorParameter* FindParameter(const AnimatorController& c, const std::string& name) {
    for (const auto& p : c.parameters)
        if (p.name == name) return &p;
    return nullptr;
}

// The destination is looked up in the given layer alone, so a transition can't lead into another
// layer. A state may name itself.
bool CheckTransition(const AnimatorController& c, const AnimatorLayer& layer, const AnimatorTransition& t,
                     const std::string& where, std::string& error) {
    bool found = false;
    for (const auto& s : layer.states) found = found || s.name == t.destination;
    if (!found) {
        error = where + ": no state \"" + t.destination + "\"";
        return false;
    }
    // An empty condition list holds trivially, so without an exit time nothing would hold the
    // transition back.
    if (t.conditions.empty() && !t.hasExitTime) {
        error = where + ": a transition needs conditions or an exit time";
        return false;
    }
    // NaN compares false with everything and would slip past `< 0`, hence the finite test. Values
    // above 1 are allowed, and exitTime is ignored when hasExitTime is off.
    if (t.hasExitTime && (!std::isfinite(t.exitTime) || t.exitTime < 0)) {
        error = where + ": exitTime must be a number from 0";
        return false;
    }
    for (std::size_t i = 0; i < t.conditions.size(); ++i) {
        const auto& cond = t.conditions[i];
        std::string at = where + ".conditions[" + std::to_string(i) + "]";
        const AnimatorParameter* p = FindParameter(c, cond.parameter);
        if (!p) {
            error = at + ": no parameter \"" + cond.parameter + "\"";
            return false;
        }
        using M = AnimatorConditionMode;
        using T = AnimatorParameterType;
        bool flag = p->type == T::Bool || p->type == T::Trigger;
        // Equals and NotEqual pass for Int only: a Float parameter with Equals is refused, as is a
        // Trigger with Greater.
        bool ok = flag ? (cond.mode == M::If || cond.mode == M::IfNot)
                       : (cond.mode == M::Greater || cond.mode == M::Less ||
                          (p->type == T::Int && (cond.mode == M::Equals || cond.mode == M::NotEqual)));
        if (!ok) {
            error = at + ": mode " + kModeNames[static_cast<std::size_t>(cond.mode)] + " does not suit the " +
                    kTypeNames[static_cast<std::size_t>(p->type)] + " parameter \"" + p->name + "\"";
            return false;
        }
    }
    return true;
}
}  // namespace

bool FieldCodec<AnimatorParameterType>::Read(AnimatorParameterType& out, const nlohmann::json& j, JsonReadContext& ctx) {
    return ReadNamed(out, j, ctx, kTypeNames);
}
nlohmann::json FieldCodec<AnimatorParameterType>::Write(const AnimatorParameterType& v, const JsonWriteContext&) {
    // Writes the name even if the data held a number: 2 is read as Bool and comes back as "Bool".
    return kTypeNames[static_cast<std::size_t>(v)];
}
bool FieldCodec<AnimatorConditionMode>::Read(AnimatorConditionMode& out, const nlohmann::json& j, JsonReadContext& ctx) {
    return ReadNamed(out, j, ctx, kModeNames);
}
namespace {
// Describes the same two forms ReadNamed takes; four names give the integer range 0 to 3.
template <std::size_t N>
nlohmann::json NamedSchema(const std::array<const char*, N>& names) {
    nlohmann::json byName = {{"enum", names}};
    nlohmann::json byNumber = {{"type", "integer"}, {"minimum", 0}, {"maximum", N - 1}};
    return {{"anyOf", nlohmann::json::array({byName, byNumber})}};
}
}  // namespace
nlohmann::json FieldCodec<AnimatorParameterType>::Schema() { return NamedSchema(kTypeNames); }
nlohmann::json FieldCodec<AnimatorConditionMode>::Schema() { return NamedSchema(kModeNames); }
nlohmann::json FieldCodec<AnimatorConditionMode>::Write(const AnimatorConditionMode& v, const JsonWriteContext&) {
    return kModeNames[static_cast<std::size_t>(v)];
}

bool AnimatorController::Validate(std::string& error) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name.empty()) {
            error = "parameters[" + std::to_string(i) + "]: no name";
            return false;
        }
        // Only earlier entries are compared, so the later of two equal names is reported:
        // duplicates at 0 and 3 give "parameters[3]". FindParameter returns the first match, so a
        // second one could never be reached by name.
        for (std::size_t k = 0; k < i; ++k)
            if (parameters[k].name == parameters[i].name) {
                error = "parameters[" + std::to_string(i) + "]: \"" + parameters[i].name + "\" is there twice";
                return false;
            }
    }
    for (std::size_t l = 0; l < layers.size(); ++l) {
        const auto& layer = layers[l];
        std::string lw = "layers[" + std::to_string(l) + "]";
        // An empty default stands for the first state and needs no lookup; a layer without states
        // passes as well.
        if (!layer.defaultState.empty()) {
            bool found = false;
            for (const auto& s : layer.states) found = found || s.name == layer.defaultState;
            if (!found) {
                error = lw + ": no default state \"" + layer.defaultState + "\"";
                return false;
            }
        }
        for (std::size_t s = 0; s < layer.states.size(); ++s) {
            const auto& st = layer.states[s];
            std::string sw = lw + ".states[" + std::to_string(s) + "]";
            if (st.name.empty()) {
                error = sw + ": no name";
                return false;
            }
            for (std::size_t k = 0; k < s; ++k)
                if (layer.states[k].name == st.name) {
                    error = sw + ": \"" + st.name + "\" is there twice";
                    return false;
                }
            // A state without a clip is valid. Where both are given, only the in-place motion is
            // checked, since Clip() prefers it.
            if (const AnimationClip* clip = st.Clip()) {
                std::string why;
                if (!clip->Validate(why)) {
                    error = sw + (st.motion ? ".motion." : ".clip: ") + why;
                    return false;
                }
            }
            for (std::size_t t = 0; t < st.transitions.size(); ++t)
                if (!CheckTransition(*this, layer, st.transitions[t], sw + ".transitions[" + std::to_string(t) + "]", error))
                    return false;
        }
        for (std::size_t t = 0; t < layer.anyStateTransitions.size(); ++t)
            if (!CheckTransition(*this, layer, layer.anyStateTransitions[t],
                                 lw + ".anyStateTransitions[" + std::to_string(t) + "]", error))
                return false;
    }
    return true;
}

}  // namespace Engine
