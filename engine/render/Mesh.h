#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Bounds.h"

namespace Engine {

// The built-in shapes. Sizes follow the usual conventions of content tools, so that data made
// with those habits looks right: a box of 1 unit, a sphere of diameter 1, a cylinder and a
// capsule 2 high and 1 across, a plane of 10 by 10 on the ground, a quad of 1 by 1 facing -Z.
enum class PrimitiveType { Box, Sphere, Cylinder, Capsule, Plane, Cone, Quad, RoundedBox };

// GPU copy of a mesh; filled by the graphics device of the current context.
struct GpuMeshHandle {
    std::uint32_t vao = 0, vbo = 0, ibo = 0;
    std::uint64_t generation = 0;  // device that made the buffers
    std::uint64_t version = 0;     // mesh version they hold
    int indexCount = 0;
    bool wideIndices = false;
};

// Triangles with per-vertex positions, normals and texture coordinates.
class Mesh final : public Object {
public:
    explicit Mesh(std::string name = "Mesh") { SetName(std::move(name)); }
    ~Mesh() override;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<std::uint32_t>& triangles() const { return triangles_; }
    void SetVertices(std::vector<Vector3> v);
    void SetNormals(std::vector<Vector3> n);
    void SetUV(std::vector<Vector2> uv);
    // Three indices per triangle; indices outside the vertex list are rejected (the mesh stays as it was).
    bool SetTriangles(std::vector<std::uint32_t> t);
    void Clear();
    void RecalculateNormals();
    void RecalculateBounds();

    const Bounds& bounds() const { return bounds_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }
    std::uint64_t version() const { return version_; }

    // A shared, unchanging copy of a built-in shape.
    static std::shared_ptr<Mesh> Primitive(PrimitiveType type);
    // A fresh copy that the caller may change.
    static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type);
    // A rounded box of 1 unit with the given corner radius (0 to 0.5) and segments per corner.
    static std::shared_ptr<Mesh> CreateRoundedBox(float radius, int segments);
    // "Box" (or "Cube"), "Sphere", "Cylinder", "Capsule", "Plane", "Cone", "Quad", "RoundedBox"; case-insensitive.
    static bool ParsePrimitive(std::string_view name, PrimitiveType& out);
    // The JSON Schema of a mesh description (FromJson; docs/content.md).
    static nlohmann::json DescriptionSchema();
    static const char* PrimitiveName(PrimitiveType type);
    // True (with its type) when `mesh` is one of the shared built-in shapes.
    static bool IsPrimitive(const Mesh* mesh, PrimitiveType& out);

    // Reads a mesh description: {"primitive": "RoundedBox", "radius": 0.2, "segments": 3} or a
    // shape made of parts, each a primitive placed with "position", "rotation" (Euler degrees)
    // and "scale": {"parts": [{"primitive": "Sphere", "position": [0, 1, 0]}, ...]}.
    static std::shared_ptr<Mesh> FromJson(const nlohmann::json& doc, std::string& error);
    // Appends `other` moved by `m` (normals follow the rotation and scale).
    void Append(const Mesh& other, const Matrix4& m);

    GpuMeshHandle& gpu() const { return gpu_; }

private:
    void Touch() { ++version_; }
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<std::uint32_t> triangles_;
    Bounds bounds_;
    std::uint64_t version_ = 1;
    mutable GpuMeshHandle gpu_;
};

// Mesh fields in data name an asset address, or a built-in shape as "Primitive/<Name>"
// ("Primitive/Box", "Primitive/Sphere", ...), which needs no file.
template <>
struct FieldCodec<std::shared_ptr<Mesh>> {
    static bool Read(std::shared_ptr<Mesh>& out, const nlohmann::json& j, JsonReadContext& ctx);
    static nlohmann::json Write(const std::shared_ptr<Mesh>& m, const JsonWriteContext& ctx);
    static nlohmann::json Schema() {
        return {{"type", {"string", "null"}}, {"description", "a mesh address or \"Primitive/<Name>\""}};
    }
};

}  // namespace Engine
