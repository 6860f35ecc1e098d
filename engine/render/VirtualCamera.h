#pragma once
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Math.h"

namespace Engine {

enum class FollowOffsetSpace { World = 0, Target = 1 };

// A camera set-up the camera brain can show: where to stand (follow a target at an offset, or
// stay where placed) and where to look (a target, or the object's own rotation), each eased with
// a damping time. The enabled virtual camera of highest priority is shown; among equals, the one
// enabled last. The rig moves this object's transform to the camera pose it computes.
class VirtualCamera final : public Component {
public:
    int priority() const { return priority_; }
    void SetPriority(int p) { priority_ = p; }
    Transform* follow() const { return follow_.Get(); }
    void SetFollow(Transform* t);
    Transform* lookAt() const { return lookAt_.Get(); }
    void SetLookAt(Transform* t);

    const Vector3& followOffset() const { return followOffset_; }
    void SetFollowOffset(const Vector3& o) { followOffset_ = o; }
    FollowOffsetSpace followOffsetSpace() const { return offsetSpace_; }
    void SetFollowOffsetSpace(FollowOffsetSpace s) { offsetSpace_ = s; }
    // Seconds to close most (99 %) of a gap; 0 follows at once.
    float followDamping() const { return followDamping_; }
    void SetFollowDamping(float s) { followDamping_ = s; }
    const Vector3& lookAtOffset() const { return lookAtOffset_; }
    void SetLookAtOffset(const Vector3& o) { lookAtOffset_ = o; }
    float lookAtDamping() const { return lookAtDamping_; }
    void SetLookAtDamping(float s) { lookAtDamping_ = s; }
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float f) { fieldOfView_ = f; }

    // The pose computed by the last rig update.
    Vector3 statePosition() const;
    Quaternion stateRotation() const;
    // Jumps to the target pose on the next update instead of easing there.
    void PreviousStateIsValid(bool valid) { snap_ = !valid; }

    // Advances following and looking by `dt` seconds (the rig does this every late update).
    void UpdateState(float dt);
    long activationStamp() const { return activation_; }

    template <class V>
    void VisitFields(V& v) {
        v("priority", priority_);
        v("follow", follow_);
        v("lookAt", lookAt_);
        v("followOffset", followOffset_);
        v("followOffsetSpace", offsetSpace_);
        v("followDamping", followDamping_);
        v("lookAtOffset", lookAtOffset_);
        v("lookAtDamping", lookAtDamping_);
        v("fieldOfView", fieldOfView_);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int priority_ = 10;
    Ref<Transform> follow_;
    Ref<Transform> lookAt_;
    Vector3 followOffset_{0, 6, -9};
    FollowOffsetSpace offsetSpace_ = FollowOffsetSpace::World;
    float followDamping_ = 0.3f;
    Vector3 lookAtOffset_{0, 0.5f, 0};
    float lookAtDamping_ = 0.2f;
    float fieldOfView_ = 50.f;
    bool snap_ = true;
    long activation_ = 0;
};

}  // namespace Engine
