#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/VirtualCamera.h"
#include "tarn/game/stage/CameraType.h"

namespace Tarn {

// Switches the main game between its two virtual cameras (playing and result) and tells the
// active one what to follow and look at. The camera brain on the real camera shows, and blends
// to, the virtual camera of highest priority.
class CameraManager : public Engine::Component {
public:
    void Initialize() { SetCameraType(CameraType::Main); }
    // The camera of `type` gets priority 2 and becomes the current one; the other gets 1.
    void SetCameraType(CameraType type);
    // Follow and look-at target of the current camera; null stops both.
    void SetTarget(Engine::Transform* target);

    Engine::Camera* MainCamera() const { return mainCamera.Get(); }
    Engine::VirtualCamera* MainVirtualCamera() const { return mainVirtualCamera.Get(); }
    Engine::VirtualCamera* ResultVirtualCamera() const { return resultVirtualCamera.Get(); }
    Engine::VirtualCamera* CurrentCamera() const { return currentCamera.Get(); }

    template <class V>
    void VisitFields(V& v) {
        v("MainCamera", mainCamera);
        v("mainVirtualCamera", mainVirtualCamera);
        v("resultVirtualCamera", resultVirtualCamera);
    }

private:
    Engine::Ref<Engine::Camera> mainCamera;
    Engine::Ref<Engine::VirtualCamera> mainVirtualCamera;
    Engine::Ref<Engine::VirtualCamera> resultVirtualCamera;
    Engine::Ref<Engine::VirtualCamera> currentCamera;
};

}  // namespace Tarn
