/*
 * Lights and blob shadows join the current runtime's RenderSystem when enabled and leave it when
 * disabled; leaving does nothing when no RenderSystem is found, so it never creates one just for
 * the removal.
 */
#include "engine/render/Light.h"

#include "engine/core/Runtime.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

void Light::OnEnable() { Runtime::Current().Service<RenderSystem>().Add(this); }
void Light::OnDisable() {
    if (auto* rs = Runtime::Current().FindService<RenderSystem>()) rs->Remove(this);
}
void BlobShadow::OnEnable() { Runtime::Current().Service<RenderSystem>().Add(this); }
void BlobShadow::OnDisable() {
    if (auto* rs = Runtime::Current().FindService<RenderSystem>()) rs->Remove(this);
}

RenderSettings& RenderSettings::Current() { return Runtime::Current().Service<RenderSettings>(); }

}  // namespace Engine
