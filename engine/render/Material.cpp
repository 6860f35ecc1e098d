/*
 * Copies materials and holds the shared fallback one.
 */
#include "tarn/engine/render/Material.h"

namespace Engine {

std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>(Name() + " (Instance)");
    m->color_ = color_;
    // Both materials then share one texture object; only the pointer is copied.
    m->mainTexture_ = mainTexture_;
    m->emission_ = emission_;
    m->renderMode_ = renderMode_;
    m->doubleSided_ = doubleSided_;
    return m;
}

const std::shared_ptr<Material>& Material::Default() {
    // Built on the first call; a change to it shows for every holder.
    static const std::shared_ptr<Material> m = std::make_shared<Material>("Default", Color(0.85f, 0.85f, 0.88f, 1));
    return m;
}

}  // namespace Engine
