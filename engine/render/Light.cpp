/*
 * Enabled lights and blob shadows register themselves with the current runtime's RenderSystem and
 * leave it when disabled; render settings come from the same runtime.
 */
#include "tarn/engine/render/Light.h"

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/RenderSettings.h"
#include "tarn/engine/render/RenderSystem.h"

namespace Engine {

void Light::OnEnable() { Runtime::Current().Service<RenderSystem>().Add(this); }
void Light::OnDisable() {
    // The lookup can give null, and then there is no list to leave.
    if (auto* rs = Runtime::Current().FindService<RenderSystem>()) rs->Remove(this);
}
void BlobShadow::OnEnable() { Runtime::Current().Service<RenderSystem>().Add(this); }
void BlobShadow::OnDisable() {
    if (auto* rs = Runtime::Current().FindService<RenderSystem>()) rs->Remove(this);
}

RenderSettings& RenderSettings::Current() { return Runtime::Current().Service<RenderSettings>(); }

}  // namespace Engine
