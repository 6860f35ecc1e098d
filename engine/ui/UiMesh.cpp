/*
 * Gathers the triangles of many graphics into one vertex and index list, with as few draw commands
 * as their order allows.
 */
#include "tarn/engine/ui/UiMesh.h"

namespace Engine::UI {

void UiDrawData::Append(const Texture2D* texture, bool clipped, const Rect& clip, const UiVertex* verts,
                        std::size_t vertCount, const std::uint32_t* idx, std::size_t idxCount) {
    if (idxCount == 0) return;
    auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), verts, verts + vertCount);
    auto first = static_cast<std::uint32_t>(indices.size());
    // Incoming indices count from this batch's own first vertex: with 8 vertices already stored,
    // index 2 becomes 10.
    for (std::size_t i = 0; i < idxCount; ++i) indices.push_back(base + idx[i]);
    if (!commands.empty()) {
        UiDrawCmd& last = commands.back();
        // Unclipped commands ignore their clip rectangles when compared.
        if (last.texture == texture && last.clipped == clipped && (!clipped || last.clip == clip) &&
            last.firstIndex + last.indexCount == first) {
            last.indexCount += static_cast<std::uint32_t>(idxCount);
            return;
        }
    }
    commands.push_back({texture, first, static_cast<std::uint32_t>(idxCount), clipped, clip});
}

}  // namespace Engine::UI
