#pragma once
#include <string>
#include <vector>

#include "tarn/engine/core/Math.h"

namespace Engine {

class Transform;

// One key of a curve: a time in seconds and a value of 1 to 4 numbers (see AnimationCurve).
struct AnimationKeyframe {
    float time = 0;
    std::vector<float> value;

    template <class V>
    void VisitFields(V& v) {
        v("time", time);
        v("value", value);
    }
};

// A property of one node over time. `path` names the node from the animator's object ("" is the
// object itself, "Body/Arm" a grandchild). Properties and their values:
//   "localPosition"     [x, y, z]
//   "localEulerAngles"  [x, y, z] degrees, interpolated per angle (so 0 -> 360 turns once)
//   "localRotation"     [x, y, z, w] quaternion, interpolated along the shortest arc
//   "localScale"        [x, y, z]
//   "active"            [0 or 1]: the node's active flag, held from one key to the next
// Values are interpolated linearly between keys and held before the first and after the last.
struct AnimationCurve {
    std::string path;
    std::string property;
    std::vector<AnimationKeyframe> keys;

    template <class V>
    void VisitFields(V& v) {
        v("path", path);
        v("property", property);
        v("keys", keys);
    }
};

// A call, at a time of the clip, of the receiver registered under `functionName` with the
// animator (Animator::AddEventReceiver).
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    float floatParameter = 0;
    int intParameter = 0;
    std::string stringParameter;

    template <class V>
    void VisitFields(V& v) {
        v("time", time);
        v("functionName", functionName);
        v("floatParameter", floatParameter);
        v("intParameter", intParameter);
        v("stringParameter", stringParameter);
    }
};

// Keyframed motion of a node tree. `length` 0 means: up to the last key or event.
struct AnimationClip {
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;

    template <class V>
    void VisitFields(V& v) {
        v("name", name);
        v("length", length);
        v("loop", loop);
        v("curves", curves);
        v("events", events);
    }

    // The playing length in seconds.
    float Duration() const;
    // Checks property names, value sizes and key order; false with the first problem.
    bool Validate(std::string& error) const;
    // Applies every curve at `time` seconds of the clip (already wrapped or clamped) to the nodes
    // below `root`. Curves whose node is missing are skipped.
    void SampleInto(Transform& root, float time) const;
};

// The value of a curve at `time`, as 4 numbers (unused ones 0). Keys must be in time order.
Vector4 SampleCurve(const AnimationCurve& curve, float time);
// How a curve goes from key to key, as its property asks: straight, along the sphere (rotations)
// or in steps (the active flag). Worked out once by whoever samples a curve every frame.
enum class CurveBlend { Linear, Sphere, Step };
CurveBlend BlendOf(const AnimationCurve& curve);
Vector4 SampleCurve(const AnimationCurve& curve, float time, CurveBlend blend);

}  // namespace Engine
