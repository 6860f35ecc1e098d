#pragma once
#include <memory>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Bounds.h"
#include "tarn/engine/render/Material.h"
#include "tarn/engine/render/Mesh.h"

namespace Engine {

// Something the cameras draw. The material is shared until material() is asked for, which gives
// this renderer its own copy (so changing it changes only this renderer); SetMaterial and
// SetSharedMaterial swap the look, as a display switcher does.
class Renderer : public Component {
public:
    // This renderer's own material, copied from the shared one on first use.
    const std::shared_ptr<Material>& material();
    void SetMaterial(std::shared_ptr<Material> m);
    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<Material> m);

    // World-space box around what is drawn.
    virtual Bounds bounds() const = 0;
    // The mesh the renderer draws with its material (null: nothing to draw).
    virtual const Mesh* drawMesh() const = 0;
    bool isVisible() const { return isActiveAndEnabled(); }

    int renderIndex = -1;  // index in the render system's list

protected:
    void OnEnable() override;
    void OnDisable() override;
    std::shared_ptr<Material> material_;
    bool ownsMaterial_ = false;
};

// Draws a mesh with a material. Meshes are assets (a built-in primitive or a loaded mesh) and are
// shared by every renderer that shows them, which lets the renderer draw them in one batch.
class MeshRenderer final : public Renderer {
public:
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }
    void SetPrimitive(PrimitiveType type) { mesh_ = Mesh::Primitive(type); }
    Bounds bounds() const override;
    const Mesh* drawMesh() const override { return mesh_.get(); }

    template <class V>
    void VisitFields(V& v) {
        v("mesh", mesh_);
        v("material", material_);
    }

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace Engine
