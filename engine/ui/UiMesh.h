#pragma once
#include <cstdint>
#include <vector>

#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Time.h"

namespace Engine {
class Texture2D;
}

namespace Engine::UI {

// One vertex as the UI renderer draws it: screen pixels (bottom-left origin), texture
// coordinates and an RGBA8 colour (r in the low byte). The layout matches Dear ImGui's vertices.
struct UiVertex {
    Vector2 pos;
    Vector2 uv;
    std::uint32_t color;
};

inline std::uint32_t PackColor(const Color& c) {
    auto b = [](float v) { return static_cast<std::uint32_t>(Mathf::Clamp01(v) * 255.f + 0.5f); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}
inline Color UnpackColor(std::uint32_t c) {
    return {(c & 255) / 255.f, ((c >> 8) & 255) / 255.f, ((c >> 16) & 255) / 255.f, ((c >> 24) & 255) / 255.f};
}

// A run of triangles drawn with one texture (null: plain white) and an optional scissor rectangle
// in screen pixels.
struct UiDrawCmd {
    const Texture2D* texture = nullptr;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    bool clipped = false;
    Rect clip;
};

// Everything one frame of UI draws, in order.
struct UiDrawData {
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiDrawCmd> commands;
    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
    bool empty() const { return commands.empty(); }
    // Appends triangles; merges with the last command when texture and clip agree.
    void Append(const Texture2D* texture, bool clipped, const Rect& clip, const UiVertex* verts, std::size_t vertCount,
                const std::uint32_t* idx, std::size_t idxCount);
};

// Geometry of one graphic in its own rectangle's space, before it is placed on screen.
class MeshBuilder {
public:
    struct Vertex {
        Vector2 pos;
        Vector2 uv;
        Color color;
    };
    struct Section {
        const Texture2D* texture;
        std::size_t firstIndex;
    };

    void Clear() {
        vertices.clear();
        indices.clear();
        sections.clear();
    }
    // Following triangles use this texture.
    void SetTexture(const Texture2D* texture) {
        if (!sections.empty() && sections.back().texture == texture) return;
        if (!sections.empty() && sections.back().firstIndex == indices.size()) {
            sections.back().texture = texture;
            return;
        }
        sections.push_back({texture, indices.size()});
    }
    std::uint32_t AddVert(Vector2 pos, Vector2 uv, const Color& color) {
        vertices.push_back({pos, uv, color});
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        if (sections.empty()) sections.push_back({nullptr, 0});
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    // A rectangle from (x0, y0) to (x1, y1) with texture coordinates uv (xMin, yMin, xMax, yMax).
    void AddRect(float x0, float y0, float x1, float y1, const Vector4& uv, const Color& color) {
        auto a = AddVert({x0, y0}, {uv.x, uv.y}, color);
        auto b = AddVert({x0, y1}, {uv.x, uv.w}, color);
        auto c = AddVert({x1, y1}, {uv.z, uv.w}, color);
        auto d = AddVert({x1, y0}, {uv.z, uv.y}, color);
        AddTriangle(a, b, c);
        AddTriangle(c, d, a);
    }

    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Section> sections;
};

}  // namespace Engine::UI
