#pragma once
#include <vector>

namespace Engine {

class Runtime;
class VirtualCamera;
class CameraBrain;

// The runtime's list of virtual cameras and brains (a runtime service). Its late-update step
// moves every enabled virtual camera, then lets each brain place its camera. The step exists only
// once a virtual camera or brain has been enabled.
class CameraRig {
public:
    CameraRig() = default;
    ~CameraRig() = default;
    static CameraRig& Of(Runtime& rt);

    void Add(VirtualCamera* v);
    void Remove(VirtualCamera* v);
    void Add(CameraBrain* b);
    void Remove(CameraBrain* b);
    const std::vector<VirtualCamera*>& virtualCameras() const { return cameras_; }
    long NextActivationStamp() { return ++stamp_; }

    // Order within the late-update phase: before the UI's layout, which reads the camera.
    static constexpr int kOrder = -100;
    void Step();

private:
    Runtime* runtime_ = nullptr;
    int systemId_ = -1;
    std::vector<VirtualCamera*> cameras_;
    std::vector<CameraBrain*> brains_;
    long stamp_ = 0;
};

}  // namespace Engine
