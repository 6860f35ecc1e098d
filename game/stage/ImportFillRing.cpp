/*
 * Eases a displayed fraction toward the unpaid share of an import and draws it as a flat arc mesh.
 * LateUpdate reads the model through the controller, sets target, moves shown toward it and calls
 * Rebuild only when shown differs from drawn, the value last handed to Rebuild.
 */
#include "tarn/game/stage/ImportFillRing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Time.h"
#include "tarn/game/stage/ValueTicker.h"

namespace Tarn {

float ImportFillRing::RemainingOf(const ItemImportModel* model) {
    if (!model) return 0.f;
    double have = 0, want = 0;
    for (const auto& item : model->Items()) {
        if (!item || item->Max() <= 0) continue;
        // Clamping to Max keeps a surplus of one type from hiding what another lacks: 15 of 10 and
        // 0 of 10 count as 10 of 20, so 0.5 remains.
        have += std::min(item->Quantity(), item->Max());
        want += item->Max();
    }
    return want > 0 ? static_cast<float>(1.0 - have / want) : 0.f;
}

void ImportFillRing::LateUpdate() {
    ItemImportController* import = itemImport.Get();
    const ItemImportModel* model = import ? import->Model().get() : nullptr;
    target = RemainingOf(model);
    if (model != boundModel) {
        // A new import (the next level's) is a fresh start, not a refill to watch.
        boundModel = model;
        shown = target;
    } else {
        shown = ValueTicker::Step(shown, target, Engine::Time::deltaTime(), 10.f, 0.1f);
    }
    // drawn starts at -1, so the first frame rebuilds even when shown is 0.
    if (shown != drawn) Rebuild();
}

void ImportFillRing::Rebuild() {
    drawn = shown;
    Engine::MeshRenderer* renderer = arc.Get();
    if (!renderer) return;
    if (!mesh) {
        mesh = std::make_shared<Engine::Mesh>("ImportFillRing");
        renderer->SetMesh(mesh);
    }
    // Nothing left to pay: no sliver of an arc.
    renderer->SetEnabled(shown > 0.001f);
    const int whole = std::max(segments, 8);
    // The step count follows the arc so that its pieces stay about equally wide: 0.3 of 64
    // segments gives ceil(19.2) = 20 steps. The minimum of one keeps the divisions by steps
    // defined.
    const int steps = std::max(1, static_cast<int>(std::ceil(shown * static_cast<float>(whole))));
    const float sweep = shown * 6.2831853f;
    std::vector<Engine::Vector3> vertices, normals;
    std::vector<Engine::Vector2> uv;
    std::vector<std::uint32_t> triangles;
    vertices.reserve(2 * (steps + 1));
    for (int i = 0; i <= steps; ++i) {
        // From the far side of the point (−Z), round clockwise as seen from above.
        const float a = sweep * static_cast<float>(i) / static_cast<float>(steps);
        const Engine::Vector3 dir(std::sin(a), 0.f, -std::cos(a));
        vertices.push_back(dir * innerRadius);
        vertices.push_back(dir * outerRadius);
        const float u = static_cast<float>(i) / static_cast<float>(steps);
        uv.emplace_back(u, 0.f);
        uv.emplace_back(u, 1.f);
        normals.emplace_back(0.f, 1.f, 0.f);
        normals.emplace_back(0.f, 1.f, 0.f);
    }
    for (int i = 0; i < steps; ++i) {
        // Vertices lie in inner, outer pairs, so step i starts at index 2i and shares its second
        // pair with the next step.
        const auto in0 = static_cast<std::uint32_t>(2 * i), out0 = in0 + 1, in1 = in0 + 2, out1 = in0 + 3;
        // Counter-clockwise seen from above, so the arc faces up.
        triangles.insert(triangles.end(), {in0, in1, out0, out0, in1, out1});
    }
    mesh->Clear();
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetUV(std::move(uv));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateBounds();
}

}  // namespace Tarn
