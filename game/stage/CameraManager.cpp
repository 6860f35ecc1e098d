/*
 * Selects a virtual camera by priority and remembers it, so that SetTarget reaches that one alone.
 * Select the camera before setting its target: a later switch does not carry the target over.
 */
#include "tarn/game/stage/CameraManager.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"

namespace Tarn {

void CameraManager::SetCameraType(CameraType type) {
    Engine::VirtualCamera* chosen = nullptr;
    switch (type) {
        case CameraType::Main: chosen = mainVirtualCamera.Get(); break;
        case CameraType::Result: chosen = resultVirtualCamera.Get(); break;
        default:
            Engine::Log::ErrorF("CameraManager: unknown camera type {}", static_cast<int>(type));
            // Leaves before any priority changes, so the previous camera stays current.
            return;
    }
    if (auto* v = mainVirtualCamera.Get()) v->SetPriority(1);
    if (auto* v = resultVirtualCamera.Get()) v->SetPriority(1);
    if (!chosen) {
        Engine::Log::ErrorF("CameraManager \"{}\": no virtual camera for type {}", gameObject()->Name(),
                            static_cast<int>(type));
    } else {
        chosen->SetPriority(2);
    }
    // Null when the reference is missing; SetTarget then does nothing until a later switch
    // succeeds.
    currentCamera = chosen;
}

void CameraManager::SetTarget(Engine::Transform* target) {
    Engine::VirtualCamera* v = currentCamera.Get();
    if (!v) return;
    v->SetFollow(target);
    v->SetLookAt(target);
}

}  // namespace Tarn
