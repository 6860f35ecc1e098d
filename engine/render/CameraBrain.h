#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Event.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Object.h"

namespace Engine {

class VirtualCamera;

enum class CameraBlendStyle { Cut = 0, EaseInOut = 1, Linear = 2, EaseIn = 3, EaseOut = 4 };

// Sits on a real Camera and shows the live virtual camera: the enabled one of highest priority.
// When that changes, it blends from the pose shown at that moment to the new camera over
// defaultBlendTime seconds (position, rotation and field of view), ending exactly on it. The
// first camera, and a Cut blend, are taken at once. Runs in the late-update phase, after
// everything has moved.
class CameraBrain final : public Component {
public:
    CameraBlendStyle defaultBlendStyle() const { return blendStyle_; }
    void SetDefaultBlendStyle(CameraBlendStyle s) { blendStyle_ = s; }
    float defaultBlendTime() const { return blendTime_; }
    void SetDefaultBlendTime(float seconds) { blendTime_ = seconds; }
    bool ignoreTimeScale() const { return ignoreTimeScale_; }
    void SetIgnoreTimeScale(bool v) { ignoreTimeScale_ = v; }

    VirtualCamera* activeVirtualCamera() const { return active_.Get(); }
    bool isBlending() const { return blending_; }
    // 0..1 through the current blend (1 when not blending).
    float blendProgress() const;

    // Raised when the live camera changes: (new camera, previous camera or null).
    Event<VirtualCamera*, VirtualCamera*> cameraActivated;

    // Picks the live camera and places the real camera (the rig calls this every late update).
    void ManualUpdate(float dt);

    static float Ease(CameraBlendStyle style, float t);

    template <class V>
    void VisitFields(V& v) {
        v("defaultBlendStyle", blendStyle_);
        v("defaultBlendTime", blendTime_);
        v("ignoreTimeScale", ignoreTimeScale_);
    }

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    struct Pose {
        Vector3 position{0, 0, 0};
        Quaternion rotation{1, 0, 0, 0};
        float fieldOfView = 60.f;
    };
    static Pose PoseOf(const VirtualCamera& v);
    void Apply(const Pose& p);

    CameraBlendStyle blendStyle_ = CameraBlendStyle::EaseInOut;
    float blendTime_ = 2.f;
    bool ignoreTimeScale_ = false;
    Ref<VirtualCamera> active_;
    bool blending_ = false;
    bool hasShown_ = false;
    Pose from_;
    Pose shown_;
    float elapsed_ = 0.f, duration_ = 0.f;
    CameraBlendStyle style_ = CameraBlendStyle::EaseInOut;
};

}  // namespace Engine
