#pragma once
#include "tarn/engine/core/Bounds.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"

namespace Engine {

class PhysicsWorld;
class Rigidbody;

// A shape in world space, as the overlap tests see it.
struct WorldShape {
    enum class Kind { Box, Sphere, Capsule } kind = Kind::Sphere;
    Vector3 center{0, 0, 0};
    Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // box: unit axes
    Vector3 halfExtents{0, 0, 0};                         // box
    float radius = 0;                                     // sphere, capsule
    Vector3 segmentA{0, 0, 0}, segmentB{0, 0, 0};         // capsule: the inner segment
    Bounds bounds;
};

// A contact volume. Colliders take part in the physics steps while they are enabled on an active
// object. A pair of colliders reports trigger contacts when at least one of them is a trigger and
// they belong to different objects (and not to the same Rigidbody); the contacts go to every
// enabled component of both objects: OnTriggerEnter on the first step they overlap, OnTriggerStay
// on each following step, OnTriggerExit on the first step they no longer do. Disabling or
// destroying a collider, or deactivating its object, ends its contacts at once with OnTriggerExit,
// which also reaches the enabled components of an object being deactivated (not of one whose
// destruction is pending).
// Two solid (non-trigger) colliders report nothing: there are no collisions.
class Collider : public Component {
public:
    ~Collider() override;
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool v) { isTrigger_ = v; }
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& c) { center_ = c; }

    // The shape where the transform puts it now (position, rotation and scale of the hierarchy).
    virtual WorldShape ComputeWorldShape() const = 0;
    Bounds bounds() const { return ComputeWorldShape().bounds; }
    // The kind's own numbers the shape is made from, besides the transform and the center (a
    // box's size, a sphere's radius): a world shape stays right while these, the center and the
    // transform stay the same.
    virtual Vector4 ShapeParameters() const = 0;
    // The Rigidbody on this object or its nearest ancestor, if any.
    Rigidbody* attachedRigidbody() const;

    template <class V>
    void VisitFields(V& v) {
        v("isTrigger", isTrigger_);
        v("center", center_);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

    bool isTrigger_ = false;
    Vector3 center_{0, 0, 0};

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    std::size_t worldIndex_ = static_cast<std::size_t>(-1);
};

}  // namespace Engine
