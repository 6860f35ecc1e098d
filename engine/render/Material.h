#pragma once
#include <memory>
#include <string>

#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/render/Texture2D.h"

namespace Engine {

// How a material is drawn (its own name: canvases have a render mode of their own).
enum class MaterialRenderMode { Opaque = 0, Transparent = 1 };

// How a surface looks: a base colour (times an optional texture), an emitted colour that
// ignores the light, and whether it is see-through. Materials are shared by the renderers that
// use them; Renderer::material() makes a renderer its own copy.
class Material final : public Object {
public:
    explicit Material(std::string name = "Material") { SetName(std::move(name)); }
    Material(std::string name, const Color& color) : color_(color) { SetName(std::move(name)); }

    const Color& color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    const std::shared_ptr<Texture2D>& mainTexture() const { return mainTexture_; }
    void SetMainTexture(std::shared_ptr<Texture2D> t) { mainTexture_ = std::move(t); }
    const Color& emission() const { return emission_; }
    void SetEmission(const Color& c) { emission_ = c; }
    MaterialRenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(MaterialRenderMode m) { renderMode_ = m; }
    bool doubleSided() const { return doubleSided_; }
    void SetDoubleSided(bool v) { doubleSided_ = v; }

    // Drawn in the blended pass: transparent mode, or a colour with alpha below 1.
    bool isTransparent() const { return renderMode_ == MaterialRenderMode::Transparent || color_.a < 0.999f; }

    std::shared_ptr<Material> Clone() const;

    template <class V>
    void VisitFields(V& v) {
        v("color", color_);
        v("mainTexture", mainTexture_);
        v("emission", emission_);
        v("renderMode", renderMode_);
        v("doubleSided", doubleSided_);
    }

    // The soft light grey that renderers without a material show.
    static const std::shared_ptr<Material>& Default();

private:
    Color color_{1, 1, 1, 1};
    std::shared_ptr<Texture2D> mainTexture_;
    Color emission_{0, 0, 0, 1};
    MaterialRenderMode renderMode_ = MaterialRenderMode::Opaque;
    bool doubleSided_ = false;
};

}  // namespace Engine
