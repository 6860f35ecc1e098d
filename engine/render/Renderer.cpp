/*
 * Decides whether a renderer's material is shared or its own, and keeps the renderer listed in the
 * render system while enabled.
 */
#include "tarn/engine/render/Renderer.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/RenderSystem.h"

namespace Engine {

const std::shared_ptr<Material>& Renderer::material() {
    // Cloned once; later calls return the same copy until a setter replaces it.
    if (!ownsMaterial_) {
        material_ = (material_ ? material_ : Material::Default())->Clone();
        ownsMaterial_ = true;
    }
    return material_;
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    // A material given here counts as owned, so material() returns that very object uncloned.
    ownsMaterial_ = material_ != nullptr;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    ownsMaterial_ = false;
}

void Renderer::OnEnable() { Runtime::Current().Service<RenderSystem>().Add(this); }
void Renderer::OnDisable() {
    if (auto* rs = Runtime::Current().FindService<RenderSystem>()) rs->Remove(this);
}

Bounds MeshRenderer::bounds() const {
    Bounds local = mesh_ ? mesh_->bounds() : Bounds{};
    return local.Transformed(transform()->localToWorldMatrix());
}

}  // namespace Engine
