/*
 * Holds triangle meshes, generates the built-in shapes and turns JSON descriptions into meshes.
 * Setters replace whole arrays and raise a version counter, which marks the GPU copy as out of
 * date; vertices have to be set before triangles, because indices are checked against them. Shapes
 * are collected in a Builder, which fixes the winding and hands its lists to a new Mesh. Primitive
 * keeps one shared mesh per shape, and IsPrimitive and the field codec recognise a built-in by
 * that pointer. FromJson reads one or more parts, fetches a mesh for each and appends it,
 * transformed, to a fresh mesh.
 */
#include "tarn/engine/render/Mesh.h"

#include <array>
#include <cctype>
#include <map>

#include "tarn/engine/content/JsonSchema.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Strings.h"
#include "tarn/engine/render/GraphicsDevice.h"

namespace Engine {

// The buffers belong to this mesh, so its handle goes back to the device when the mesh dies.
Mesh::~Mesh() { GraphicsDevice::Release(gpu_); }

// Bounds follow the vertices here, so callers need no separate RecalculateBounds. Normals, texture
// coordinates and triangles stay as they were.
void Mesh::SetVertices(std::vector<Vector3> v) {
    vertices_ = std::move(v);
    RecalculateBounds();
    Touch();
}
void Mesh::SetNormals(std::vector<Vector3> n) {
    normals_ = std::move(n);
    Touch();
}
void Mesh::SetUV(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    Touch();
}
// Checks the whole list before storing it, so a rejected list leaves the old triangles and version
// untouched. An empty list is accepted. Indices are compared with the vertices held now: with 4
// vertices, index 3 passes and 4 fails.
bool Mesh::SetTriangles(std::vector<std::uint32_t> t) {
    if (t.size() % 3 != 0) {
        Log::ErrorF("Mesh {}: {} triangle indices is not a multiple of 3", Name(), t.size());
        return false;
    }
    for (auto i : t) {
        if (i >= vertices_.size()) {
            Log::ErrorF("Mesh {}: triangle index {} is outside its {} vertices", Name(), i, vertices_.size());
            return false;
        }
    }
    triangles_ = std::move(t);
    Touch();
    return true;
}
// The version moves on instead of restarting, so an emptied mesh can't be mistaken for one already
// uploaded under an earlier number.
void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    triangles_.clear();
    bounds_ = {};
    Touch();
}

// An empty mesh gets default bounds. The version stays put, since no vertex or index data changes
// here.
void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from a real vertex instead of zero keeps the origin out of the box: x values 4 and
    // 6 give 4 to 6, not 0 to 6.
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (auto& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

// Gives each vertex the normalised sum of the normals of the triangles that use it. Vertices
// shared between triangles are therefore shaded smoothly, while duplicated ones keep a hard edge.
void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(vertices_.size(), Vector3(0));
    for (std::size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        auto a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        // The cross product is left unnormalised on purpose: its length is twice the triangle's
        // area, so large triangles weigh more. Right-angled legs of 2 and 2 add a vector of length
        // 4, legs of 1 and 1 a vector of length 1.
        Vector3 f = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    for (auto& v : n) {
        float l = glm::length(v);
        // A vertex without triangles, or whose face normals cancel out, has no direction to
        // normalise; it takes the up axis instead of a division by almost zero.
        v = l > 1e-12f ? v / l : Axis::Up;
    }
    normals_ = std::move(n);
    Touch();
}

namespace {

// Collects vertices and triangles; each triangle is wound so that its face normal agrees with
// the vertex normals, which the renderer's face culling relies on.
struct Builder {
    std::vector<Vector3> p, n;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> t;

    // The three lists grow together, so the returned index is valid for position, normal and
    // texture coordinate alike.
    std::uint32_t V(Vector3 pos, Vector3 nor, Vector2 tex) {
        p.push_back(pos);
        n.push_back(glm::normalize(nor));
        uv.push_back(tex);
        return static_cast<std::uint32_t>(p.size() - 1);
    }
    // Callers may list corners in either direction, because the stored normals decide. For the
    // plane's first triangle the cross product is (0, -100, 0) and the normals add up to (0, 3,
    // 0); the dot product is -300, so b and c trade places.
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        Vector3 f = glm::cross(p[b] - p[a], p[c] - p[a]);
        if (glm::dot(f, f) < 1e-14f) return;  // degenerate (poles, apex)
        if (glm::dot(f, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // Vertices go in before triangles because SetTriangles checks against them. The lists are
    // moved out, so a builder makes one mesh only.
    std::shared_ptr<Mesh> Make(const char* name) {
        auto m = std::make_shared<Mesh>(name);
        m->SetVertices(std::move(p));
        m->SetNormals(std::move(n));
        m->SetUV(std::move(uv));
        m->SetTriangles(std::move(t));
        return m;
    }
};

constexpr int kSegments = 24;  // around the round shapes: smooth enough at phone sizes, cheap on triangles

// Each face has four vertices of its own, 24 in all, because a corner shared by three faces could
// hold only one normal and the edges would look rounded.
void AddBox(Builder& b, Vector3 half) {
    const std::array<Vector3, 6> normals{Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0),
                                         Vector3(0, -1, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)};
    for (const Vector3& nrm : normals) {
        // u and v span the face. For the top and bottom, the cross product with the Y axis would
        // be zero, so X is used. For normal (0, 0, 1), u is (1, 0, 0) and v is (0, 1, 0).
        Vector3 u = std::fabs(nrm.y) > 0.5f ? Vector3(1, 0, 0) : glm::cross(Vector3(0, 1, 0), nrm);
        Vector3 v = glm::cross(nrm, u);
        auto P = [&](float su, float sv) { return (nrm + u * su + v * sv) * half; };
        auto a = b.V(P(-1, -1), nrm, {0, 0});
        auto c = b.V(P(1, -1), nrm, {1, 0});
        auto d = b.V(P(1, 1), nrm, {1, 1});
        auto e = b.V(P(-1, 1), nrm, {0, 1});
        b.Quad(a, c, d, e);
    }
}

// A ring-by-ring surface of revolution around Y: `profile(k)` gives (radius, height) and the
// outward normal in the (r, y) plane for ring k of `rings + 1`.
template <class F>
void AddLathe(Builder& b, int rings, F profile, float v0, float v1) {
    // The builder may already hold other sections of the shape, so indices start from its current
    // size.
    std::uint32_t base = static_cast<std::uint32_t>(b.p.size());
    for (int k = 0; k <= rings; ++k) {
        auto [r, y, nr, ny] = profile(k);
        // Runs one step past the last segment: the seam column is stored twice, at the same place,
        // so the texture's u can end at 1 there while the first column begins at 0.
        for (int s = 0; s <= kSegments; ++s) {
            float a = 2.f * Mathf::PI * s / kSegments;
            float cx = std::sin(a), cz = std::cos(a);
            b.V({r * cx, y, r * cz}, {nr * cx, ny, nr * cz},
                {static_cast<float>(s) / kSegments, v0 + (v1 - v0) * k / rings});
        }
    }
    const std::uint32_t row = kSegments + 1;
    for (int k = 0; k < rings; ++k)
        for (int s = 0; s < kSegments; ++s) {
            // A row has 25 vertices. With base 0, ring 1 and segment 0 give i = 25, and the quad
            // joins 25, 26, 51 and 50. Where a ring has radius 0, Tri drops the triangle that
            // collapses.
            std::uint32_t i = base + k * row + s;
            b.Quad(i, i + 1, i + row + 1, i + row);
        }
}

// A flat cap with its own centre and rim vertices, so the edge to the side stays hard. The sign of
// ny sets the normal and, through Tri, the side the triangles face.
void AddDisc(Builder& b, float y, float r, float ny) {
    auto c = b.V({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    std::uint32_t first = static_cast<std::uint32_t>(b.p.size());
    for (int s = 0; s <= kSegments; ++s) {
        float a = 2.f * Mathf::PI * s / kSegments;
        b.V({r * std::sin(a), y, r * std::cos(a)}, {0, ny, 0}, {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    for (int s = 0; s < kSegments; ++s) b.Tri(c, first + s, first + s + 1);
}

// Always builds a new mesh. Sharing is left to Primitive.
std::shared_ptr<Mesh> Build(PrimitiveType type) {
    Builder b;
    switch (type) {
        case PrimitiveType::Box:
            AddBox(b, {0.5f, 0.5f, 0.5f});
            return b.Make("Box");
        case PrimitiveType::Sphere: {
            const int rings = 12;
            AddLathe(b, rings, [&](int k) {
                float phi = Mathf::PI * k / rings;  // 0 at the bottom pole
                // Ring 0 lies at y = -0.5, ring 6 is the equator with radius 0.5, and ring 12 is
                // the top pole. The unscaled r and y are already the unit normal.
                float r = std::sin(phi), y = -std::cos(phi);
                return std::array<float, 4>{0.5f * r, 0.5f * y, r, y};
            }, 0.f, 1.f);
            return b.Make("Sphere");
        }
        case PrimitiveType::Cylinder:
            AddLathe(b, 1, [](int k) { return std::array<float, 4>{0.5f, k == 0 ? -1.f : 1.f, 1.f, 0.f}; }, 0.f, 1.f);
            AddDisc(b, 1.f, 0.5f, 1.f);
            AddDisc(b, -1.f, 0.5f, -1.f);
            return b.Make("Cylinder");
        case PrimitiveType::Capsule: {
            const int cap = 6;
            // Three lathe sections stacked from y = -1 to 1. Neighbouring sections repeat the ring
            // where they meet with the same position and normal, so no crease shows. Each cap is
            // 0.5 of the 2 units of height and so takes a quarter of the texture's v.
            AddLathe(b, cap, [&](int k) {
                float phi = 0.5f * Mathf::PI * k / cap;
                return std::array<float, 4>{0.5f * std::sin(phi), -0.5f - 0.5f * std::cos(phi), std::sin(phi), -std::cos(phi)};
            }, 0.f, 0.25f);
            AddLathe(b, 1, [](int k) { return std::array<float, 4>{0.5f, k == 0 ? -0.5f : 0.5f, 1.f, 0.f}; }, 0.25f, 0.75f);
            AddLathe(b, cap, [&](int k) {
                float phi = 0.5f * Mathf::PI * (1.f - static_cast<float>(k) / cap);
                return std::array<float, 4>{0.5f * std::sin(phi), 0.5f + 0.5f * std::cos(phi), std::sin(phi), std::cos(phi)};
            }, 0.75f, 1.f);
            return b.Make("Capsule");
        }
        case PrimitiveType::Cone: {
            // The side normal leans up by the slope; the apex is split per segment so shading stays smooth.
            float slope = 0.5f;  // radius over height
            // Scales the side normal to unit length: len is about 1.118, giving (0.894, 0.447) in
            // the (r, y) plane. That is perpendicular to the side, which runs from (0.5, -0.5) to
            // (0, 0.5).
            float len = std::sqrt(1.f + slope * slope);
            AddLathe(b, 1, [&](int k) {
                return std::array<float, 4>{k == 0 ? 0.5f : 0.f, k == 0 ? -0.5f : 0.5f, 1.f / len, slope / len};
            }, 0.f, 1.f);
            AddDisc(b, -0.5f, 0.5f, -1.f);
            return b.Make("Cone");
        }
        case PrimitiveType::Plane: {
            const Vector3 up(0, 1, 0);
            auto a = b.V({-5, 0, -5}, up, {0, 0});
            auto c = b.V({5, 0, -5}, up, {1, 0});
            auto d = b.V({5, 0, 5}, up, {1, 1});
            auto e = b.V({-5, 0, 5}, up, {0, 1});
            b.Quad(a, c, d, e);
            return b.Make("Plane");
        }
        case PrimitiveType::Quad: {
            const Vector3 back(0, 0, -1);
            auto a = b.V({-0.5f, -0.5f, 0}, back, {0, 0});
            auto c = b.V({0.5f, -0.5f, 0}, back, {1, 0});
            auto d = b.V({0.5f, 0.5f, 0}, back, {1, 1});
            auto e = b.V({-0.5f, 0.5f, 0}, back, {0, 1});
            b.Quad(a, c, d, e);
            return b.Make("Quad");
        }
        case PrimitiveType::RoundedBox:
            // These values match the defaults of MeshPart, so a part that sets neither field gets
            // the same shape as the shared one.
            return Mesh::CreateRoundedBox(0.15f, 2);
    }
    return b.Make("Mesh");
}

}  // namespace

// Lays a grid over each face of a unit cube and pulls its points onto the rounded surface.
// Out-of-range arguments are clamped, and a radius of 0 falls back to the plain box, as there
// would be no band to divide.
std::shared_ptr<Mesh> Mesh::CreateRoundedBox(float radius, int segments) {
    radius = Mathf::Clamp(radius, 0.f, 0.5f);
    segments = Mathf::Clamp(segments, 1, 8);
    if (radius <= 0.f) return Build(PrimitiveType::Box);
    // Grid coordinates along one face edge: a rounded band at each end, one flat cell between.
    std::vector<float> g;
    // Radius 0.2 with 2 segments gives -0.5, -0.4, -0.3, 0.3, 0.4, 0.5, so each face has 36
    // vertices and 25 cells.
    for (int i = 0; i <= segments; ++i) g.push_back(-0.5f + radius * i / segments);
    for (int i = 0; i <= segments; ++i) g.push_back(0.5f - radius + radius * i / segments);
    // At radius 0.5 both bands contain 0; removing one copy avoids a row of cells without width.
    if (radius >= 0.5f) g.erase(g.begin() + segments);  // the bands meet in the middle
    const int n = static_cast<int>(g.size());
    const float inner = 0.5f - radius;
    Builder b;
    const std::array<Vector3, 6> normals{Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0),
                                         Vector3(0, -1, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)};
    for (const Vector3& nrm : normals) {
        Vector3 u = std::fabs(nrm.y) > 0.5f ? Vector3(1, 0, 0) : glm::cross(Vector3(0, 1, 0), nrm);
        Vector3 v = glm::cross(nrm, u);
        std::uint32_t base = static_cast<std::uint32_t>(b.p.size());
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // Place the grid point in the corner band, then push it out onto the rounding sphere.
                Vector3 q = nrm * 0.5f + u * g[i] + v * g[j];
                // c is the nearest point of the inner cube, and the vertex sits one radius away
                // from it. With radius 0.2, the face point (0.5, 0.5, 0.5) has c = (0.3, 0.3, 0.3)
                // and lands near 0.415 on each axis, while (0.3, 0.3, 0.5) stays put and keeps the
                // face flat.
                Vector3 c = glm::clamp(q, Vector3(-inner), Vector3(inner));
                Vector3 d = q - c;
                float l = glm::length(d);
                // With a tiny radius the offset is too short to give a direction, so the face
                // normal stands in.
                Vector3 dir = l > 1e-6f ? d / l : nrm;
                b.V(c + dir * radius, dir, {g[i] + 0.5f, g[j] + 0.5f});
            }
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i) {
                std::uint32_t a = base + j * n + i;
                b.Quad(a, a + 1, a + n + 1, a + n);
            }
    }
    return b.Make("RoundedBox");
}

std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) { return Build(type); }

// Builds a shape on first request and returns the same pointer from then on. The cache holds a
// reference, so the mesh outlives its users; changing it would change it for everyone who shares
// it.
std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type) {
    static std::map<PrimitiveType, std::shared_ptr<Mesh>> cache;
    auto& slot = cache[type];
    if (!slot) slot = Build(type);
    return slot;
}

// Table keys must be lower case, since the name is lowered before comparing. out is written only
// on a match.
bool Mesh::ParsePrimitive(std::string_view name, PrimitiveType& out) {
    const std::string lower = Strings::ToLowerAscii(name);
    static const std::pair<const char*, PrimitiveType> table[] = {
        {"box", PrimitiveType::Box},           {"cube", PrimitiveType::Box},     {"sphere", PrimitiveType::Sphere},
        {"cylinder", PrimitiveType::Cylinder}, {"capsule", PrimitiveType::Capsule}, {"plane", PrimitiveType::Plane},
        {"cone", PrimitiveType::Cone},         {"quad", PrimitiveType::Quad},    {"roundedbox", PrimitiveType::RoundedBox},
    };
    for (auto& [n, t] : table)
        if (lower == n) {
            out = t;
            return true;
        }
    return false;
}

// These spellings end up in saved data and in the schema, so ParsePrimitive has to accept each of
// them.
const char* Mesh::PrimitiveName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Box: return "Box";
        case PrimitiveType::Sphere: return "Sphere";
        case PrimitiveType::Cylinder: return "Cylinder";
        case PrimitiveType::Capsule: return "Capsule";
        case PrimitiveType::Plane: return "Plane";
        case PrimitiveType::Cone: return "Cone";
        case PrimitiveType::Quad: return "Quad";
        case PrimitiveType::RoundedBox: return "RoundedBox";
    }
    return "Box";
}

}  // namespace Engine

namespace Engine {

// Compares addresses, not contents, so a mesh from CreatePrimitive is not recognised. Asking
// builds shapes that are not cached yet.
bool Mesh::IsPrimitive(const Mesh* mesh, PrimitiveType& out) {
    if (!mesh) return false;
    for (PrimitiveType t : {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Cylinder, PrimitiveType::Capsule,
                            PrimitiveType::Plane, PrimitiveType::Cone, PrimitiveType::Quad, PrimitiveType::RoundedBox}) {
        if (Primitive(t).get() == mesh) {
            out = t;
            return true;
        }
    }
    return false;
}

// Copies the other mesh's vertices behind the existing ones and shifts its indices by the old
// vertex count: with 24 vertices present, index 3 becomes 27.
void Mesh::Append(const Mesh& other, const Matrix4& m) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    // The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2, 1, 1)
    // turns (1, 1, 0) into (0.5, 1, 0) before normalising, whereas the plain matrix would tilt it
    // the wrong way.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    // A mirroring placement turns the triangles inside out; swapping two corners turns them back.
    bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    // Brings both lists to the vertex count first; if they were shorter, the appended entries
    // would land on the wrong vertices.
    normals_.resize(vertices_.size(), Vector3(0, 1, 0));
    uv_.resize(vertices_.size(), Vector2(0));
    for (std::size_t i = 0; i < other.vertices_.size(); ++i) {
        vertices_.push_back(Vector3(m * Vector4(other.vertices_[i], 1.f)));
        Vector3 n = i < other.normals_.size() ? other.normals_[i] : Vector3(0, 1, 0);
        normals_.push_back(glm::normalize(nm * n));
        uv_.push_back(i < other.uv_.size() ? other.uv_[i] : Vector2(0));
    }
    for (std::size_t i = 0; i + 2 < other.triangles_.size(); i += 3) {
        std::uint32_t a = other.triangles_[i], b = other.triangles_[i + 1], c = other.triangles_[i + 2];
        if (mirrored) std::swap(b, c);
        triangles_.insert(triangles_.end(), {base + a, base + b, base + c});
    }
    RecalculateBounds();
    Touch();
}

namespace {

// One primitive and its placement. VisitFields ties the members to their JSON keys, for both
// reading and the schema. Radius and segments matter only to RoundedBox, and the default rotation,
// w first, is the identity.
struct MeshPart {
    std::string primitive = "Box";
    float radius = 0.15f;
    int segments = 2;
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
    template <class V>
    void VisitFields(V& v) {
        v("primitive", primitive);
        v("radius", radius);
        v("segments", segments);
        v("position", position);
        v("rotation", rotation);
        v("scale", scale);
    }
};

struct MeshDescription {
    std::string name;
    std::optional<MeshPart> single;
    std::vector<MeshPart> parts;
};

// Rounded boxes are built for each part because their radius and segments vary. The others come
// from the shared cache, which is enough since Append only reads them.
std::shared_ptr<Mesh> PartMesh(const MeshPart& p, std::string& error) {
    PrimitiveType type;
    if (!Mesh::ParsePrimitive(p.primitive, type)) {
        error = "unknown primitive \"" + p.primitive + "\"";
        return nullptr;
    }
    if (type == PrimitiveType::RoundedBox) return Mesh::CreateRoundedBox(p.radius, p.segments);
    return Mesh::Primitive(type);
}

}  // namespace

nlohmann::json Mesh::DescriptionSchema() {
    using J = nlohmann::json;
    J part = SchemaOf<MeshPart>();
    J names = J::array();
    for (PrimitiveType t : {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Cylinder, PrimitiveType::Capsule,
                            PrimitiveType::Plane, PrimitiveType::Cone, PrimitiveType::Quad, PrimitiveType::RoundedBox})
        names.push_back(PrimitiveName(t));
    // The enum has to be set before part is copied below, so that both forms carry it. It lists
    // only the names PrimitiveName gives, while ParsePrimitive also takes "cube" and any letter
    // case.
    part["properties"]["primitive"] = {{"enum", names}};
    // One primitive with its name beside its fields, or a shape of parts.
    J single = part;
    single["properties"]["name"] = {{"type", "string"}};
    J composed = {{"type", "object"},
                  {"required", {"parts"}},
                  {"properties", {{"name", {{"type", "string"}}}, {"parts", {{"type", "array"}, {"items", part}, {"minItems", 1}}}}},
                  {"additionalProperties", false}};
    return {{"oneOf", {single, composed}}};
}

// Returns null and sets error on failure. Even a single primitive is appended to a new mesh, so
// the caller never receives the shared one.
std::shared_ptr<Mesh> Mesh::FromJson(const nlohmann::json& doc, std::string& error) {
    if (!doc.is_object()) {
        error = "expected an object with \"primitive\" or \"parts\"";
        return nullptr;
    }
    std::vector<MeshPart> parts;
    JsonReadContext ctx(JsonReadOptions{true});
    if (auto it = doc.find("parts"); it != doc.end()) {
        // Only the array goes through the field reader, so keys beside it have to be checked here.
        for (auto& [key, value] : doc.items())
            if (key != "parts" && key != "name") {
                error = key + ": unknown field (a mesh has \"primitive\" or \"parts\")";
                return nullptr;
            }
        ctx.PushKey("parts");
        if (!ReadValue(parts, *it, ctx)) {
            error = ctx.error;
            return nullptr;
        }
        if (parts.empty()) {
            error = "parts: a shape needs at least one part";
            return nullptr;
        }
    } else {
        nlohmann::json part = doc;
        // The name belongs to the mesh and is not a field of MeshPart, so it is taken out before
        // the part is read.
        part.erase("name");
        MeshPart p;
        if (!ReadValue(p, part, ctx)) {
            error = ctx.error;
            return nullptr;
        }
        parts.push_back(p);
    }
    auto out = std::make_shared<Mesh>(doc.value("name", std::string("Mesh")));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto m = PartMesh(parts[i], error);
        if (!m) {
            if (doc.contains("parts")) error = "parts[" + std::to_string(i) + "]: " + error;
            return nullptr;
        }
        // A vertex is scaled first, then rotated, then moved. With scale 2 and position (0, 1, 0),
        // the box corner (0.5, 0.5, 0.5) goes to (1, 1, 1) and ends at (1, 2, 1).
        Matrix4 place = glm::translate(Matrix4(1.f), parts[i].position) * glm::mat4_cast(parts[i].rotation);
        place = glm::scale(place, parts[i].scale);
        out->Append(*m, place);
    }
    return out;
}

// Null and the empty string both mean no mesh and count as success. On failure out keeps its old
// value.
bool FieldCodec<std::shared_ptr<Mesh>>::Read(std::shared_ptr<Mesh>& out, const nlohmann::json& j, JsonReadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
        out.reset();
        return true;
    }
    if (!j.is_string()) return ctx.Fail("expected a mesh address or \"Primitive/<Name>\"");
    const std::string& address = j.get_ref<const std::string&>();
    constexpr std::string_view prefix = "Primitive/";
    // The prefix is case-sensitive but the name after it is not: "Primitive/cube" gives the box,
    // while "primitive/Box" is treated as an asset address.
    if (address.starts_with(prefix)) {
        PrimitiveType t;
        if (!Mesh::ParsePrimitive(std::string_view(address).substr(prefix.size()), t))
            return ctx.Fail("unknown primitive \"" + address + "\" (Box, Sphere, Cylinder, Capsule, Plane, Cone, Quad, RoundedBox)");
        out = Mesh::Primitive(t);
        return true;
    }
    std::string error;
    auto asset = detail::LoadAddressed(address, typeid(Mesh), &detail::MakeAsset<Mesh>, error);
    if (!asset) return ctx.Fail("cannot load \"" + address + "\": " + error);
    out = std::static_pointer_cast<Mesh>(asset);
    return true;
}

// Built-in shapes are tested first and written by name. A mesh with neither a built-in name nor an
// address is written as null, so reading it back gives no mesh.
nlohmann::json FieldCodec<std::shared_ptr<Mesh>>::Write(const std::shared_ptr<Mesh>& m, const JsonWriteContext&) {
    if (!m) return nullptr;
    PrimitiveType t;
    if (Mesh::IsPrimitive(m.get(), t)) return std::string("Primitive/") + Mesh::PrimitiveName(t);
    std::string address = detail::AddressOf(m.get());
    return address.empty() ? nlohmann::json(nullptr) : nlohmann::json(address);
}

}  // namespace Engine
