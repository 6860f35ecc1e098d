#pragma once
#include <memory>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/render/Mesh.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemImportModel.h"

namespace Tarn {

// A ring on the ground around an import point that empties as the player pays: the arc left
// stands for the share of the wanted items still to come. It runs to each new share over a few
// frames and starts full again when the point is bound to a new import.
class ImportFillRing : public Engine::Component {
public:
    // The share of the wanted items still missing (0 … 1) for `model`: 0 without a model or
    // with nothing wanted.
    static float RemainingOf(const ItemImportModel* model);

    // The share the ring shows now and the one it runs toward.
    float Shown() const { return shown; }
    float Target() const { return target; }
    // The arc drawn (null before the first frame).
    const Engine::Mesh* ArcMesh() const { return mesh.get(); }
    float InnerRadius() const { return innerRadius; }
    float OuterRadius() const { return outerRadius; }

    void SetItemImport(ItemImportController* value) { itemImport = value; }
    void SetArc(Engine::MeshRenderer* value) { arc = value; }

    template <class V>
    void VisitFields(V& v) {
        v("itemImport", itemImport);
        v("arc", arc);
        v("innerRadius", innerRadius);
        v("outerRadius", outerRadius);
        v("segments", segments);
    }

protected:
    void LateUpdate() override;

private:
    void Rebuild();

    Engine::Ref<ItemImportController> itemImport;
    Engine::Ref<Engine::MeshRenderer> arc;
    float innerRadius = 0.62f;
    float outerRadius = 0.95f;
    int segments = 64;  // of a whole turn

    std::shared_ptr<Engine::Mesh> mesh;
    const ItemImportModel* boundModel = nullptr;
    float shown = 0.f, target = 0.f, drawn = -1.f;
};

}  // namespace Tarn
