#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"

namespace Engine {

// A physics body without forces: a body that is not kinematic moves by its velocity on every
// physics step; a kinematic one only where its transform is put. The colliders of a body (on its
// object and the objects below it) form one whole: they report no contacts with each other.
// Contacts do not need a body.
class Rigidbody final : public Component {
public:
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool v) { isKinematic_ = v; }
    const Vector3& velocity() const { return velocity_; }
    void SetVelocity(const Vector3& v) { velocity_ = v; }
    // The body's world position (its transform's).
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    void MovePosition(const Vector3& p) { SetPosition(p); }

    template <class V>
    void VisitFields(V& v) {
        v("isKinematic", isKinematic_);
        v("velocity", velocity_);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    bool isKinematic_ = false;
    Vector3 velocity_{0, 0, 0};
};

}  // namespace Engine
