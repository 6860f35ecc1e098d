/*
 * Turns keyframed curves into values and writes them onto a node tree. Sampling goes from a
 * curve's property name to a way of blending, then to the two keys around the time, then to a
 * four-number result that SampleInto hands to the matching setter of the node. Sampling relies on
 * key order without checking it, so a clip should pass Validate first. No state is kept between
 * calls.
 */
#include "tarn/engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Transform.h"

namespace Engine {

namespace {
enum class Prop { Position, Euler, Rotation, Scale, Active, Unknown };

// Names match exactly, case included. Any other text becomes Unknown, which Validate reports and
// SampleInto ignores.
Prop PropOf(const std::string& name) {
    if (name == "localPosition") return Prop::Position;
    if (name == "localEulerAngles") return Prop::Euler;
    if (name == "localRotation") return Prop::Rotation;
    if (name == "localScale") return Prop::Scale;
    if (name == "active") return Prop::Active;
    return Prop::Unknown;
}

std::size_t SizeOf(Prop p) {
    switch (p) {
    case Prop::Rotation: return 4;
    case Prop::Active: return 1;
    case Prop::Unknown: return 0;
    default: return 3;
    }
}

// Missing numbers stay 0 and those past the fourth are dropped, so a key of the wrong size is
// still read within bounds: {1} gives (1, 0, 0, 0).
Vector4 ValueOf(const AnimationKeyframe& k) {
    Vector4 v(0);
    for (std::size_t i = 0; i < std::min<std::size_t>(4, k.value.size()); ++i) v[static_cast<int>(i)] = k.value[i];
    return v;
}
}  // namespace

float AnimationClip::Duration() const {
    // A set length wins even when keys or events lie beyond it. With length 0, a last key at 1.5
    // and an event at 2 give 2.
    if (length > 0) return length;
    float end = 0;
    for (const auto& c : curves)
        if (!c.keys.empty()) end = std::max(end, c.keys.back().time);
    for (const auto& e : events) end = std::max(end, e.time);
    return end;
}

bool AnimationClip::Validate(std::string& error) const {
    // The finite test is needed because NaN is not below 0 and would pass the second one.
    if (!std::isfinite(length) || length < 0) {
        error = "length must be a number from 0";
        return false;
    }
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const auto& c = curves[i];
        std::string where = "curves[" + std::to_string(i) + "]";
        Prop p = PropOf(c.property);
        if (p == Prop::Unknown) {
            error = where + ": unknown property \"" + c.property +
                    "\" (localPosition, localEulerAngles, localRotation, localScale, active)";
            return false;
        }
        for (std::size_t k = 0; k < c.keys.size(); ++k) {
            const auto& key = c.keys[k];
            std::string at = where + ".keys[" + std::to_string(k) + "]";
            if (key.value.size() != SizeOf(p)) {
                error = at + ": " + c.property + " takes " + std::to_string(SizeOf(p)) + " numbers";
                return false;
            }
            // Equal times are allowed, so two keys at the same time make a sudden jump.
            if (!std::isfinite(key.time) || key.time < 0 || (k > 0 && key.time < c.keys[k - 1].time)) {
                error = at + ": key times must be from 0 and in order";
                return false;
            }
        }
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (!std::isfinite(events[i].time) || events[i].time < 0) {
            error = "events[" + std::to_string(i) + "]: time must be from 0";
            return false;
        }
        if (events[i].functionName.empty()) {
            error = "events[" + std::to_string(i) + "]: no functionName";
            return false;
        }
    }
    return true;
}

CurveBlend BlendOf(const AnimationCurve& curve) {
    switch (PropOf(curve.property)) {
    case Prop::Rotation: return CurveBlend::Sphere;
    case Prop::Active: return CurveBlend::Step;
    default: return CurveBlend::Linear;
    }
}

Vector4 SampleCurve(const AnimationCurve& curve, float time) { return SampleCurve(curve, time, BlendOf(curve)); }

Vector4 SampleCurve(const AnimationCurve& curve, float time, CurveBlend blend) {
    const auto& keys = curve.keys;
    if (keys.empty()) return Vector4(0);
    // After these two returns the time lies strictly between the first and last key, so the search
    // below finds a key that has one before it.
    if (time <= keys.front().time) return ValueOf(keys.front());
    if (time >= keys.back().time) return ValueOf(keys.back());
    // Finds the first key later than the time. Where several keys share a time, the last of them
    // becomes the left one.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimationKeyframe& k) { return t < k.time; });
    const auto& b = *it;
    const auto& a = *(it - 1);
    Vector4 va = ValueOf(a), vb = ValueOf(b);
    if (blend == CurveBlend::Step) return va;
    float span = b.time - a.time;
    // Keys at 1 and 3 sampled at 1.5 give 0.25.
    float t = span > 0 ? (time - a.time) / span : 1.f;
    if (blend == CurveBlend::Sphere) {
        // Curves store x, y, z, w while the constructor is given w first, hence the reordering
        // here and on return. Keys need not have unit length, but slerp expects it.
        Quaternion qa(va.w, va.x, va.y, va.z), qb(vb.w, vb.x, vb.y, vb.z);
        Quaternion q = glm::slerp(glm::normalize(qa), glm::normalize(qb), t);
        return {q.x, q.y, q.z, q.w};
    }
    return va + (vb - va) * t;
}

void AnimationClip::SampleInto(Transform& root, float time) const {
    for (const auto& c : curves) {
        if (c.keys.empty()) continue;
        // Looked up by path on each call; Animator keeps its own bindings instead.
        Transform* target = c.path.empty() ? &root : root.Find(c.path);
        if (!target) continue;
        Vector4 v = SampleCurve(c, time);
        switch (PropOf(c.property)) {
        case Prop::Position: target->SetLocalPosition(Vector3(v)); break;
        case Prop::Euler: target->SetLocalRotation(Euler(v.x, v.y, v.z)); break;
        case Prop::Rotation: target->SetLocalRotation(Quaternion(v.w, v.x, v.y, v.z)); break;
        case Prop::Scale: target->SetLocalScale(Vector3(v)); break;
        case Prop::Active: target->gameObject()->SetActive(v.x > 0.5f); break;
        case Prop::Unknown: break;
        }
    }
}

}  // namespace Engine
