#include "tarn/game/level/StageScenery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/render/Material.h"
#include "tarn/engine/render/QualitySettings.h"
#include "tarn/engine/render/Mesh.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/game/gimmicks/GimmickGoalController.h"
#include "tarn/game/gimmicks/GimmickGoldController.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"

namespace Tarn {

using Engine::Vector2;
using Engine::Vector3;

namespace {

// Room between the outermost play zone and the plot's edge.
constexpr float kPlotMargin = 1.0f;
// How far the island reaches past the plot on every side, and further on the far side, which a tall
// screen shows most of.
constexpr float kIslandReach = 6.5f;
constexpr float kIslandFarReach = 10.f;
// Props keep this far inside the island's edge.
constexpr float kEdgeRoom = 1.0f;
// Props keep this far from the plot and from every zone (on top of their own radius).
constexpr float kClearance = 1.2f;
// Trees are tall: in front of the plot (towards the camera) they stand back this far so they never
// hide the player on the near rows.
constexpr float kTreeNearRoom = 4.5f;
// How far the vehicle runs when it leaves (it speeds up for the whole drive).
constexpr float kDriveLength = 40.f;
// Half the width kept free for the drive. The paved strip takes three quarters of it on each side,
// 1.65, so it is 3.3 wide.
constexpr float kRoadRadius = 2.2f;
// Islets stand at least this far out from the island's coast, and at most this much further.
constexpr float kIsletRoom = 3.f;
constexpr float kIsletReach = 22.f;
// An upper limit: an islet that finds no room in its 40 attempts is left out.
constexpr int kIslets = 9;
constexpr int kFarIslets = 2;

// Heights of the ground layers (the plot is the play ground at 0).
constexpr float kRimTop = -0.02f;
// The plot, rim, road and grass overlap as whole sheets, so the small steps between their heights
// decide which one shows and keep them from flickering in one plane.
constexpr float kRoadTop = -0.035f;
constexpr float kGrassTop = -0.05f;
constexpr float kShoreTop = -0.5f;
// Lower than the shore and higher than the slab's bottom, so the island's walls run down through
// the surface and leave no gap at the waterline.
constexpr float kWaterTop = -0.7f;
constexpr float kSlabBottom = -1.8f;
constexpr float kWaterReach = 400.f;

// A small deterministic generator, so that a stage looks the same on every run and every machine.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    // One SplitMix64 step: the state advances by a fixed odd amount and a scrambled copy is
    // returned; the unsigned wrap-around is part of the method. Range keeps the top 24 bits of the
    // result, which a float holds exactly, and divides them by 2^24.
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() >> 40) / 16777216.f; }
    // A result from 0 to n - 1. For n of 0 or less it returns 0 without drawing, while n = 1 still
    // uses up a draw, so the two leave the generator in different states.
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state;
};

// Drops the height. In all flat coordinates of this code the y of a Vector2 is therefore the depth
// z of the stage, and min.y is the near side.
Vector2 Flat(const Vector3& v) { return {v.x, v.z}; }

// Flat-shaded triangles: every face has its own vertices, which gives the faceted low-poly look of
// the installations' models. Each face is given a point inside its solid and turns to face away
// from it (the renderer culls faces whose winding does not follow the outward normal).
class Facets {
public:
    // Takes b and c by value because they may be swapped. For a = (0,0,0), b = (1,0,0), c =
    // (0,0,1) the cross product points down; with an inside point at (0,-1,0) the dot product is
    // -1, so b and c change places and the normal becomes (0,1,0). The inside point must lie off
    // the triangle's plane, or the side is undecided.
    void Tri(const Vector3& a, Vector3 b, Vector3 c, const Vector3& inside) {
        Vector3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        // Corners that coincide or lie on one line have no normal to divide by; such a triangle
        // adds nothing.
        if (len < 1e-8f) return;
        n /= len;
        if (glm::dot(n, a - inside) < 0) {
            std::swap(b, c);
            n = -n;
        }
        const auto base = static_cast<std::uint32_t>(p.size());
        for (const Vector3* v : {&a, static_cast<const Vector3*>(&b), static_cast<const Vector3*>(&c)}) {
            p.push_back(*v);
            nrm.push_back(n);
            // Texture coordinates are the position seen from above, so neighbouring faces of the
            // ground continue each other.
            uv.emplace_back(v->x, v->z);
        }
        t.insert(t.end(), {base, base + 1, base + 2});
    }
    // The corners must follow the outline in order, in either direction, because the split runs
    // along a-c. The two halves turn outward separately and get the same normal only when the four
    // corners are coplanar.
    void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& inside) {
        Tri(a, b, c, inside);
        Tri(a, c, d, inside);
    }
    bool Empty() const { return t.empty(); }
    // Moves the arrays into the mesh and so empties this object: call it once, after the last
    // triangle. The bounds are computed from the vertices and come after them.
    std::shared_ptr<Engine::Mesh> Make(const std::string& name) {
        auto m = std::make_shared<Engine::Mesh>(name);
        m->SetVertices(std::move(p));
        m->SetNormals(std::move(nrm));
        m->SetUV(std::move(uv));
        m->SetTriangles(std::move(t));
        m->RecalculateBounds();
        return m;
    }

private:
    // Positions, normals and texture coordinates run in parallel, one entry per vertex, and t
    // holds three indices into them per triangle.
    std::vector<Vector3> p, nrm;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> t;
};

// The plain mean of the corners, not the centre of the area. An empty outline gives zero instead
// of a division by zero.
Vector2 Centroid(const std::vector<Vector2>& outline) {
    Vector2 sum(0);
    for (const Vector2& p : outline) sum += p;
    return outline.empty() ? sum : sum / static_cast<float>(outline.size());
}

// An upward face over an outline that every corner sees from its centroid (a fan from there).
void Cap(Facets& f, const std::vector<Vector2>& outline, float y) {
    const Vector2 c = Centroid(outline);
    // A point one unit under the face makes Tri turn every triangle of the fan upward, whichever
    // way the outline runs.
    const Vector3 below(c.x, y - 1.f, c.y);
    for (std::size_t i = 0; i < outline.size(); ++i) {
        // The modulo joins the last corner to the first and closes the outline.
        const Vector2 &a = outline[i], &b = outline[(i + 1) % outline.size()];
        f.Tri({c.x, y, c.y}, {a.x, y, a.y}, {b.x, y, b.y}, below);
    }
}

// The upright sides of such an outline from y0 up to y1, facing out.
void Walls(Facets& f, const std::vector<Vector2>& outline, float y0, float y1) {
    const Vector2 c = Centroid(outline);
    // Half-way up on the centroid's axis, which lies behind every side as long as the outline can
    // be seen whole from its centroid.
    const Vector3 inside(c.x, 0.5f * (y0 + y1), c.y);
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Vector2 &a = outline[i], &b = outline[(i + 1) % outline.size()];
        f.Quad({a.x, y0, a.y}, {b.x, y0, b.y}, {b.x, y1, b.y}, {a.x, y1, a.y}, inside);
    }
}

std::vector<Vector2> RectOutline(const SceneryRect& r) {
    return {{r.min.x, r.min.y}, {r.min.x, r.max.y}, {r.max.x, r.max.y}, {r.max.x, r.min.y}};
}

// The island's outline: the rectangle with its corners cut, each side broken into a few slightly
// pushed-out stretches so the coast does not read as a ruler line.
std::vector<Vector2> CoastOutline(const SceneryRect& r, float corner, Dice& dice) {
    const std::array<Vector2, 8> corners{{{r.min.x + corner, r.min.y}, {r.min.x, r.min.y + corner},
                                          {r.min.x, r.max.y - corner}, {r.min.x + corner, r.max.y},
                                          {r.max.x - corner, r.max.y}, {r.max.x, r.max.y - corner},
                                          {r.max.x, r.min.y + corner}, {r.max.x - corner, r.min.y}}};
    std::vector<Vector2> out;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vector2 a = corners[i], b = corners[(i + 1) % corners.size()];
        out.push_back(a);
        const Vector2 d = b - a;
        const float len = glm::length(d);
        // Stretches come out at 3.5 or a little longer: a side of 20 gives 5 pieces and so 4
        // points between its ends, while a side under 7 stays in one piece and draws nothing from
        // the dice.
        const int pieces = std::max(1, static_cast<int>(len / 3.5f));
        const Vector2 outward = glm::normalize(Vector2(d.y, -d.x));
        for (int k = 1; k < pieces; ++k) out.push_back(a + d * (static_cast<float>(k) / pieces) + outward * dice.Range(0.f, 0.7f));
    }
    return out;
}

// The same outline pushed out by `by` along each corner's bisector (good enough for the small
// widths of the beach).
std::vector<Vector2> Grow(const std::vector<Vector2>& outline, float by) {
    std::vector<Vector2> out;
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 prev = outline[(i + n - 1) % n], here = outline[i], next = outline[(i + 1) % n];
        // Neighbouring corners must differ, since a side of length zero has no direction to
        // normalize.
        const Vector2 d0 = glm::normalize(here - prev), d1 = glm::normalize(next - here);
        Vector2 bis = Vector2(d0.y, -d0.x) + Vector2(d1.y, -d1.x);
        const float len = glm::length(bis);
        // Where the outline folds straight back the two side normals cancel out and there is no
        // bisector; that corner stays where it is.
        out.push_back(len > 1e-4f ? here + bis / len * by : here);
    }
    return out;
}

Vector3 Turn(const Vector3& v, float yawDegrees) {
    // Positive yaw turns +z towards +x: (0,0,1) at 90 degrees becomes (1,0,0). The atan2(x, z)
    // calls for fences and roads rely on this to lay a box's local z axis along them.
    const float a = yawDegrees * Engine::Mathf::Deg2Rad, c = std::cos(a), s = std::sin(a);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// A box around `at` (half sizes `half`), turned about Y. Its underside faces the ground, which no
// camera sees from above, so it is left out.
void Box(Facets& f, const Vector3& at, const Vector3& half, float yaw) {
    std::array<Vector3, 8> c;
    // The bits of the index choose the signs: corner 5 has bits 0 and 2 set and is +x, -y, +z. The
    // faces below list their corners by these numbers, going round each face.
    for (int i = 0; i < 8; ++i)
        c[i] = at + Turn({(i & 1 ? 1.f : -1.f) * half.x, (i & 2 ? 1.f : -1.f) * half.y, (i & 4 ? 1.f : -1.f) * half.z}, yaw);
    // Corners: bit 0 x, bit 1 y, bit 2 z.
    f.Quad(c[0], c[2], c[3], c[1], at);  // -z
    f.Quad(c[4], c[5], c[7], c[6], at);  // +z
    f.Quad(c[0], c[4], c[6], c[2], at);  // -x
    f.Quad(c[1], c[3], c[7], c[5], at);  // +x
    f.Quad(c[2], c[6], c[7], c[3], at);  // +y
}

// An upright prism of `sides` sides (a trunk, a cactus column).
void Column(Facets& f, const Vector3& base, float radius, float height, int sides, float yaw) {
    std::vector<Vector2> ring;
    for (int i = 0; i < sides; ++i) {
        // Angle 0 points along +z and grows towards +x, as in Turn, so the same yaw turns a column
        // and the boxes attached to it together.
        const float a = (yaw * Engine::Mathf::Deg2Rad) + 2.f * Engine::Mathf::PI * static_cast<float>(i) / sides;
        ring.emplace_back(base.x + radius * std::sin(a), base.z + radius * std::cos(a));
    }
    Walls(f, ring, base.y, base.y + height);
    Cap(f, ring, base.y + height);
}

// A faceted cone without its underside (a pine's layer, seen from above).
void Cone(Facets& f, const Vector3& base, float radius, float height, int sides, float yaw) {
    const Vector3 apex = base + Vector3(0, height, 0);
    for (int i = 0; i < sides; ++i) {
        const float a0 = yaw * Engine::Mathf::Deg2Rad + 2.f * Engine::Mathf::PI * i / sides;
        // The end angle of one side is worked out like the start angle of the next, so
        // neighbouring faces meet without a crack.
        const float a1 = yaw * Engine::Mathf::Deg2Rad + 2.f * Engine::Mathf::PI * (i + 1) / sides;
        const Vector3 p0 = base + Vector3(radius * std::sin(a0), 0, radius * std::cos(a0));
        const Vector3 p1 = base + Vector3(radius * std::sin(a1), 0, radius * std::cos(a1));
        // The reference point sits on the axis at a quarter of the height, inside the cone, so the
        // slanted faces turn outward.
        f.Tri(p0, p1, apex, base + Vector3(0, 0.25f * height, 0));
    }
}

// A lumpy faceted ball (a crown, a bush, a rock): an icosahedron with its corners nudged.
void Lump(Facets& f, const Vector3& center, const Vector3& radii, Dice& dice, float roughness) {
    const float g = 1.618034f;
    std::array<Vector3, 12> v{{{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                               {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}}};
    // Each corner moves along its own spoke: a roughness of 0.12 scales it by 0.88 to 1.12. The
    // faces look up these shared corners, so the nudges open no gaps. A lump always takes twelve
    // draws, one per corner.
    for (Vector3& p : v) p = center + glm::normalize(p) * radii * (1.f + dice.Range(-roughness, roughness));
    static constexpr std::array<std::array<int, 3>, 20> faces{{{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11},
                                                               {1, 5, 9}, {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                                               {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8}, {3, 8, 9},
                                                               {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}}};
    for (const auto& face : faces) f.Tri(v[face[0]], v[face[1]], v[face[2]], center);
}

// A small eight-sided bead (a flower head).
void Bead(Facets& f, const Vector3& center, float r) {
    const std::array<Vector3, 4> ring{{{r, 0, 0}, {0, 0, r}, {-r, 0, 0}, {0, 0, -r}}};
    for (int i = 0; i < 4; ++i) {
        // The two calls name the edge in opposite directions, which has no effect on the result:
        // Tri settles the winding from the centre.
        const Vector3 a = center + ring[i], e = center + ring[(i + 1) % 4];
        f.Tri(a, e, center + Vector3(0, 0.8f * r, 0), center);
        f.Tri(e, a, center - Vector3(0, 0.8f * r, 0), center);
    }
}

// The merged meshes of one scenery, one per colour.
class Batches {
public:
    // Creates the batch on first use. A key that is drawn but was never given a colour comes out
    // white in Emit.
    Facets& operator[](const std::string& key) { return facets[key]; }
    void Colour(const std::string& key, const Engine::Color& c) { colours[key] = c; }

    // Uses the batches up, because Make moves their arrays out, so it runs once, after everything
    // is drawn. The map is sorted by key, which fixes the order in which the child objects are
    // created.
    void Emit(Engine::Transform* parent) {
        for (auto& [key, f] : facets) {
            if (f.Empty()) continue;
            Engine::GameObject* go = Engine::GameObject::Create(key, parent);
            auto* r = go->AddComponent<Engine::MeshRenderer>();
            r->SetMesh(f.Make("Scenery/" + key));
            auto it = colours.find(key);
            r->SetSharedMaterial(std::make_shared<Engine::Material>("Scenery/" + key,
                                                                    it != colours.end() ? it->second : Engine::Color::White()));
        }
    }

private:
    std::map<std::string, Facets> facets;
    std::map<std::string, Engine::Color> colours;
};

// Builds keys such as "Leaves2". Build assigns colours under the same keys, so the two spellings
// must agree or the batch turns white.
std::string Indexed(const char* key, std::int32_t i) { return std::string(key) + std::to_string(i); }

void AddTree(Batches& b, const StageTheme& theme, const SceneProp& p, Dice& dice, float ground) {
    const Vector3 at(p.at.x, ground, p.at.y);
    const float s = p.scale;
    const std::string leaves = Indexed("Leaves", p.variant);
    switch (theme.TreeKind()) {
        case SceneryTreeKind::Pine:
            Column(b["Trunk"], at, 0.16f * s, 0.7f * s, 5, p.yaw);
            // At scale 1 the layers start at 0.55, 1.17 and 1.79 and are 1.05 high, so each
            // reaches 0.43 into the next; the lowest starts under the trunk's top at 0.7. Their
            // radii shrink from 1.05 through 0.78 to 0.51.
            for (int k = 0; k < 3; ++k)
                Cone(b[leaves], at + Vector3(0, (0.55f + 0.62f * k) * s, 0), (1.05f - 0.27f * k) * s, 1.05f * s, 7, p.yaw + 20.f * k);
            break;
        case SceneryTreeKind::Cactus:
            Column(b[leaves], at, 0.26f * s, 1.9f * s, 6, p.yaw);
            // The arm's stub spans 0.20 to 0.64 sideways at scale 1: it starts inside the main
            // column, of radius 0.26, and runs past the axis of the upright part at 0.58, so the
            // pieces join without a gap.
            Box(b[leaves], at + Turn({0.42f * s, 0.85f * s, 0}, p.yaw), Vector3(0.22f, 0.09f, 0.18f) * s, p.yaw);
            Column(b[leaves], at + Turn({0.58f * s, 0.78f * s, 0}, p.yaw), 0.16f * s, 0.7f * s, 6, p.yaw);
            Box(b[leaves], at + Turn({-0.38f * s, 1.15f * s, 0}, p.yaw), Vector3(0.2f, 0.08f, 0.16f) * s, p.yaw);
            Column(b[leaves], at + Turn({-0.52f * s, 1.08f * s, 0}, p.yaw), 0.14f * s, 0.5f * s, 6, p.yaw);
            break;
        case SceneryTreeKind::Round:
            Column(b["Trunk"], at, 0.18f * s, 1.2f * s, 5, p.yaw);
            Lump(b[leaves], at + Vector3(0, 1.75f * s, 0), Vector3(0.95f, 0.85f, 0.95f) * s, dice, 0.12f);
            // About half of these trees get a second crown. It takes twelve more draws, so this
            // choice also shifts the shapes of everything drawn afterwards.
            if (dice.Below(2) == 0)
                Lump(b[leaves], at + Turn({0.45f * s, 1.35f * s, 0.2f * s}, p.yaw), Vector3(0.55f) * s, dice, 0.12f);
            break;
    }
}

// A prop standing on ground at height `ground`.
void AddProp(Batches& b, const StageTheme& theme, const SceneProp& p, Dice& dice, float ground = kGrassTop) {
    const Vector3 at(p.at.x, ground, p.at.y);
    const float s = p.scale;
    switch (p.kind) {
        case ScenePropKind::Tree: AddTree(b, theme, p, dice, ground); break;
        case ScenePropKind::Bush:
            Lump(b[Indexed("Leaves", p.variant)], at + Vector3(0, 0.3f * s, 0), Vector3(0.55f, 0.42f, 0.55f) * s, dice, 0.15f);
            Lump(b[Indexed("Leaves", p.variant)], at + Turn({0.45f * s, 0.22f * s, 0.1f * s}, p.yaw),
                 Vector3(0.36f, 0.3f, 0.36f) * s, dice, 0.15f);
            break;
        case ScenePropKind::Rock:
            // The centre lies only 0.12 above the ground with a half height of 0.38, so the rock
            // is sunk in and its lower facets do not show an edge.
            Lump(b["Rock"], at + Vector3(0, 0.12f * s, 0), Vector3(0.6f, 0.38f, 0.5f) * s, dice, 0.22f);
            if (dice.Below(3) == 0)
                Lump(b["Rock"], at + Turn({0.55f * s, 0.05f * s, 0.25f * s}, p.yaw), Vector3(0.28f, 0.2f, 0.25f) * s, dice, 0.22f);
            break;
        case ScenePropKind::Flower:
            for (int k = 0; k < 3; ++k) {
                // Steps of 2.1 radians, about 120 degrees, spread the three heads around the
                // middle, at heights of 0.12, 0.17 and 0.22.
                const Vector3 head = at + Turn({0.22f * std::cos(2.1f * k), 0.12f + 0.05f * k, 0.22f * std::sin(2.1f * k)}, p.yaw);
                // At least 1, because it is the divisor below. With three colours and variant 2
                // the heads take colours 2, 0 and 1.
                const auto colours = static_cast<std::int32_t>(std::max<std::size_t>(theme.flowerColors.size(), 1));
                Bead(b[Indexed("Flower", (p.variant + k) % colours)], head, 0.12f);
            }
            break;
        case ScenePropKind::Fence: {
            const Vector2 d = p.end - p.at;
            const float len = glm::length(d);
            // Ends that coincide give no direction for the rails.
            if (len < 1e-3f) break;
            const float yaw = std::atan2(d.x, d.y) * Engine::Mathf::Rad2Deg;
            const Vector3 mid(0.5f * (p.at.x + p.end.x), kGrassTop, 0.5f * (p.at.y + p.end.y));
            // Posts stand about 2.4 apart, both ends included: a run of 7.2 has 3 gaps and 4
            // posts.
            const int gaps = std::max(1, static_cast<int>(std::round(len / 2.4f)));
            for (int k = 0; k <= gaps; ++k) {
                const Vector2 post = p.at + d * (static_cast<float>(k) / gaps);
                Box(b["Fence"], {post.x, kGrassTop + 0.35f, post.y}, {0.09f, 0.35f, 0.09f}, yaw);
            }
            // The rail is long in its local z, half the run to each side of the middle, and the
            // yaw turns that axis along the fence.
            Box(b["Fence"], mid + Vector3(0, 0.5f, 0), {0.04f, 0.06f, 0.5f * len}, yaw);
            Box(b["Fence"], mid + Vector3(0, 0.25f, 0), {0.04f, 0.06f, 0.5f * len}, yaw);
            break;
        }
    }
}

// The road off the plot and the bridge that carries it over the water, out to where the vehicle's
// drive ends.
void AddRoad(Batches& b, const SceneryZone& road, const SceneryRect& island) {
    const Vector2 d = road.to - road.from;
    const float len = glm::length(d);
    // A radius of 0 or less means that there is no road, as in Plan.
    if (road.radius <= 0 || len < 1e-3f) return;
    const Vector2 dir = d / len, side(-dir.y, dir.x);
    const float half = road.radius * 0.75f;
    // Where the road leaves the island: the first step along it that is outside the coast's rectangle.
    float shore = len;
    // Walks outwards in steps of 0.25, so the shore is found at most one step beyond the edge. A
    // road that ends on the island keeps shore at its full length and gets no bridge.
    for (float s = 0; s <= len; s += 0.25f)
        if (!island.Contains(road.from + dir * s)) {
            shore = s;
            break;
        }
    auto at = [&](float along, float across, float y) {
        const Vector2 p = road.from + dir * along + side * across;
        return Vector3(p.x, y, p.y);
    };
    b["Road"].Quad(at(0, -half, kRoadTop), at(0, half, kRoadTop), at(shore, half, kRoadTop), at(shore, -half, kRoadTop),
                   at(0, 0, kRoadTop - 1.f));
    if (shore >= len) return;
    const float yaw = std::atan2(dir.x, dir.y) * Engine::Mathf::Rad2Deg;
    // Planks are 0.06 thick to each side of this height, so their top is level with the grass.
    const float deck = kGrassTop - 0.06f;
    // Starts 1.5 before the shore so that the planks overlap the land. They are 0.96 long and 1.0
    // apart, which leaves a narrow gap, and the whole part of s alternates the two colours.
    for (float s = shore - 1.5f; s < len; s += 1.0f)
        Box(b[(static_cast<int>(s) & 1) ? "Deck" : "Deck2"], at(s + 0.5f, 0, deck), {half + 0.2f, 0.06f, 0.48f}, yaw);
    for (float s = shore; s < len; s += 3.0f)
        for (float across : {-half - 0.25f, half + 0.25f}) {
            Box(b["Trunk"], at(s, across, kWaterTop - 0.3f), {0.14f, 0.55f, 0.14f}, yaw);
            Box(b["Fence"], at(s, across, deck + 0.45f), {0.07f, 0.4f, 0.07f}, yaw);
        }
    // One handrail on each side spans the whole bridge, in line with the posts set above.
    for (float across : {-half - 0.25f, half + 0.25f}) {
        const Vector3 a = at(shore, across, deck + 0.75f), e = at(len, across, deck + 0.75f);
        Box(b["Fence"], 0.5f * (a + e), {0.05f, 0.05f, 0.5f * (len - shore)}, yaw);
    }
}

// A small round island: a beach ring, a grassy top, and a tree or a rock on some.
void AddIslet(Batches& b, const StageTheme& theme, const SceneProp& islet, Dice& dice) {
    // Seven corners around the islet, each with its own draw between 0.85 and 1.1 of the radius.
    auto ring = [&](float radius) {
        std::vector<Vector2> out;
        for (int i = 0; i < 7; ++i) {
            const float a = islet.yaw * Engine::Mathf::Deg2Rad + 2.f * Engine::Mathf::PI * i / 7.f;
            const float r = radius * dice.Range(0.85f, 1.1f);
            out.emplace_back(islet.at.x + r * std::sin(a), islet.at.y + r * std::cos(a));
        }
        return out;
    };
    // For an islet, radius belongs to the beach and scale to the grassy top. The beach takes its
    // seven draws first; changing the order would change both shapes.
    const std::vector<Vector2> beach = ring(islet.radius), top = ring(islet.scale);
    Cap(b["Shore"], beach, kShoreTop);
    // Starts 0.2 under the water's surface, so the beach has no visible lower edge.
    Walls(b["Shore"], beach, kWaterTop - 0.2f, kShoreTop);
    Cap(b["Grass"], top, kShoreTop + 0.25f);
    Walls(b["Cliff"], top, kShoreTop, kShoreTop + 0.25f);
    if (islet.variant == 0) return;
    SceneProp on = islet;
    // The islet's variant says what stands on it, while a prop's variant picks a leaf colour. The
    // copy therefore gets a kind from it and then a variant of its own, 0.
    on.kind = islet.variant == 1 ? ScenePropKind::Tree : ScenePropKind::Rock;
    on.scale = 0.7f + 0.25f * islet.scale;
    on.variant = 0;
    AddProp(b, theme, on, dice, kShoreTop + 0.25f);
}

}  // namespace

// The distance to the edge of a stadium shape around from-to, negative inside it. From (0,0) to
// (10,0) with radius 2, the point (4,5) has t = 0.4, the nearest point (4,0) and so the distance 5
// - 2 = 3. When both ends coincide, t is 0 and the zone is a circle.
float SceneryZone::Distance(Vector2 p) const {
    const Vector2 d = to - from;
    const float len2 = glm::dot(d, d);
    const float t = len2 > 1e-8f ? Engine::Mathf::Clamp01(glm::dot(p - from, d) / len2) : 0.f;
    return glm::length(p - (from + d * t)) - radius;
}

// Unlike a zone's distance this is 0 everywhere inside and never negative. For a rectangle from
// (0,0) to (4,4), the point (7,8) is 3 and 4 away on the two axes, so its distance is 5.
float SceneryRect::Distance(Vector2 p) const {
    const Vector2 q = glm::max(glm::max(min - p, p - max), Vector2(0));
    return glm::length(q);
}

namespace {

// The rectangle around every zone and the road's start, with room to spare.
SceneryRect FitPlot(const std::vector<SceneryZone>& zones, const SceneryZone& road) {
    SceneryRect plot;
    bool any = false;
    auto cover = [&](Vector2 lo, Vector2 hi) {
        plot.min = any ? glm::min(plot.min, lo) : lo;
        plot.max = any ? glm::max(plot.max, hi) : hi;
        any = true;
    };
    for (const SceneryZone& z : zones) cover(glm::min(z.from, z.to) - Vector2(z.radius), glm::max(z.from, z.to) + Vector2(z.radius));
    if (road.radius > 0) cover(road.from - Vector2(road.radius), road.from + Vector2(road.radius));
    if (!any) cover(Vector2(-8), Vector2(8));
    return plot.Grown(kPlotMargin);
}

// Whether a prop of `radius` at `p` keeps off the plot, the road and every zone.
bool ClearOfPlay(const SceneryLayout& out, const std::vector<SceneryZone>& zones, Vector2 p, float radius) {
    if (out.plot.Distance(p) < radius + kClearance) return false;
    if (out.road.radius > 0 && out.road.Distance(p) < radius + kClearance) return false;
    for (const SceneryZone& z : zones)
        if (z.Distance(p) < radius + kClearance) return false;
    return true;
}

// Along the plot's border with an opening in the middle of the near side, broken where the road runs.
void PlanFences(SceneryLayout& out) {
    const SceneryRect line = out.plot.Grown(kClearance + 0.1f);
    const std::vector<Vector2> corners = RectOutline(line);
    const SceneryZone& road = out.road;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vector2 a = corners[i], e = corners[(i + 1) % corners.size()];
        const float len = glm::length(e - a);
        const int pieces = std::max(1, static_cast<int>(std::round(len / 2.4f)));
        const std::size_t first = out.props.size();
        for (int k = 0; k < pieces; ++k) {
            SceneProp fence;
            fence.kind = ScenePropKind::Fence;
            fence.at = a + (e - a) * (static_cast<float>(k) / pieces);
            fence.end = a + (e - a) * (static_cast<float>(k + 1) / pieces);
            fence.radius = 0.1f;
            const Vector2 mid = 0.5f * (fence.at + fence.end);
            const bool nearSide = std::fabs(a.y - line.min.y) < 1e-3f && std::fabs(e.y - line.min.y) < 1e-3f;
            if (nearSide && std::fabs(mid.x - 0.5f * (line.min.x + line.max.x)) < 2.5f) continue;
            if (road.radius > 0 && (road.Distance(fence.at) < 0.3f || road.Distance(fence.end) < 0.3f || road.Distance(mid) < 0.3f))
                continue;
            out.props.push_back(fence);
        }
        // Pieces that touch make one run (one pair of rails).
        std::size_t kept = first;
        for (std::size_t k = first + 1; k < out.props.size(); ++k) {
            if (out.props[k].at == out.props[kept].end) out.props[kept].end = out.props[k].end;
            else out.props[++kept] = out.props[k];
        }
        if (out.props.size() > first) out.props.resize(kept + 1);
    }
}

// Trees, rocks, bushes and flowers on the island, clear of play and of each other.
void ScatterProps(SceneryLayout& out, const StageTheme& theme, const std::vector<SceneryZone>& zones, Dice& dice) {
    const SceneryRect inner = out.island.Grown(-kEdgeRoom);
    auto scatter = [&](ScenePropKind kind, int count, float lo, float hi, float baseRadius, int variants) {
        for (int n = 0; n < count; ++n) {
            for (int attempt = 0; attempt < 80; ++attempt) {
                SceneProp p;
                p.kind = kind;
                p.scale = dice.Range(lo, hi);
                p.radius = baseRadius * p.scale;
                p.at = {dice.Range(inner.min.x + p.radius, inner.max.x - p.radius), dice.Range(inner.min.y + p.radius, inner.max.y - p.radius)};
                p.end = p.at;
                p.yaw = dice.Range(0.f, 360.f);
                p.variant = dice.Below(std::max(variants, 1));
                if (!ClearOfPlay(out, zones, p.at, p.radius)) continue;
                if (kind == ScenePropKind::Tree && p.at.y < out.plot.min.y && out.plot.min.y - p.at.y < kTreeNearRoom) continue;
                bool crowded = false;
                for (const SceneProp& other : out.props) {
                    const float gap = (kind == ScenePropKind::Flower || other.kind == ScenePropKind::Flower) ? 0.05f : 0.3f;
                    if (SceneryZone{other.at, other.end, other.radius}.Distance(p.at) < p.radius + gap) {
                        crowded = true;
                        break;
                    }
                }
                if (crowded) continue;
                out.props.push_back(p);
                break;
            }
        }
    };
    const int leafColours = static_cast<int>(theme.leaves.size());
    scatter(ScenePropKind::Tree, theme.counts.trees, 0.85f, 1.35f, 1.0f, leafColours);
    scatter(ScenePropKind::Rock, theme.counts.rocks, 0.7f, 1.6f, 0.65f, 1);
    scatter(ScenePropKind::Bush, theme.counts.bushes, 0.8f, 1.3f, 0.8f, leafColours);
    scatter(ScenePropKind::Flower, theme.counts.flowers, 0.9f, 1.1f, 0.35f, static_cast<int>(theme.flowerColors.size()));
}

// Islets beside and beyond the island (the near side lies under the HUD's lower edge), clear of
// the bridge and of each other.
void PlanIslets(SceneryLayout& out, Dice& dice) {
    const SceneryRect sea = out.island.Grown(kIsletRoom);
    const SceneryZone& road = out.road;
    for (int n = 0; n < kIslets; ++n) {
        for (int attempt = 0; attempt < 40; ++attempt) {
            SceneProp islet;
            islet.kind = ScenePropKind::Tree;
            islet.scale = dice.Range(1.2f, 2.6f);
            islet.radius = islet.scale + 0.6f;
            // The first ones go straight beyond the far coast, which tall screens show above the island.
            islet.at = n < kFarIslets ? Vector2(dice.Range(out.plot.min.x, out.plot.max.x),
                                                dice.Range(sea.max.y + islet.radius, sea.max.y + islet.radius + 10.f))
                                      : Vector2(dice.Range(sea.min.x - kIsletReach, sea.max.x + kIsletReach),
                                                dice.Range(out.island.min.y, sea.max.y + kIsletReach));
            islet.end = islet.at;
            islet.yaw = dice.Range(0.f, 360.f);
            islet.variant = dice.Below(3);  // 0: bare, 1: a tree, 2: a rock
            if (sea.Distance(islet.at) < islet.radius) continue;
            if (road.radius > 0 && road.Distance(islet.at) < islet.radius + 2.f) continue;
            bool crowded = false;
            for (const SceneProp& other : out.islets) crowded = crowded || glm::length(other.at - islet.at) < other.radius + islet.radius + 2.f;
            if (crowded) continue;
            out.islets.push_back(islet);
            break;
        }
    }
}

}  // namespace

SceneryLayout StageScenery::Plan(std::int32_t stageId, const StageTheme& theme, const std::vector<SceneryZone>& zones,
                                 const SceneryZone& road, const std::optional<SceneryRect>& plot) {
    SceneryLayout out;
    out.road = road;
    out.plot = plot ? *plot : FitPlot(zones, road);
    out.island = out.plot.Grown(kIslandReach);
    out.island.max.y = out.plot.max.y + kIslandFarReach;
    Dice dice(static_cast<std::uint64_t>(std::max(stageId, 1)));
    if (theme.fenced) PlanFences(out);
    ScatterProps(out, theme, zones, dice);
    PlanIslets(out, dice);
    return out;
}

StageScenery::PlayArea StageScenery::PlayZones(const StageController& stage) {
    PlayArea area;
    const Engine::Transform* root = stage.transform();
    auto local = [root](const Engine::Transform* t) { return Flat(root->InverseTransformPoint(t->position())); };
    auto point = [&](const Engine::Component* c, float radius) {
        if (c) area.zones.push_back({local(c->transform()), local(c->transform()), radius});
    };
    for (GimmickControllerBase* gimmick : stage.Gimmicks()) {
        if (!gimmick) continue;
        // One that stays shut for the whole stage is never shown and needs no ground.
        if (const auto& m = gimmick->Model(); m && m->IsLocked() && m->Condition() &&
                                              m->Condition()->Type() == GimmickConditionType::Max)
            continue;
        // An installation covers its own parts (posts, lanes, entries) however it is turned.
        const Vector2 at = local(gimmick->transform());
        float reach = 3.0f;
        std::vector<const Engine::Transform*> open{gimmick->transform()};
        while (!open.empty()) {
            const Engine::Transform* t = open.back();
            open.pop_back();
            for (int i = 0; i < t->childCount(); ++i) {
                const Engine::Transform* child = t->GetChild(i);
                const float d = glm::length(local(child) - at);
                if (d < 6.f) reach = std::max(reach, d + 0.8f);
                open.push_back(child);
            }
        }
        area.zones.push_back({at, at, reach});
        point(gimmick->ItemImport(), 1.5f);
        point(gimmick->ItemStock(), 1.5f);
        if (auto* gold = dynamic_cast<const GimmickGoldController*>(gimmick)) point(gold->EnergyItemImport(), 1.5f);
    }
    point(stage.DefaultItemStock(), 2.0f);
    if (const Engine::Transform* start = stage.PlayerRoot()) area.zones.push_back({local(start), local(start), 1.5f});
    if (const GimmickGoalController* goal = stage.Goal()) {
        if (const Engine::Transform* target = goal->ResultMoveTarget()) {
            const Vector2 from = local(goal->transform()), d = local(target) - from;
            if (glm::length(d) > 1e-4f) area.road = {from, from + glm::normalize(d) * kDriveLength, kRoadRadius};
        }
    }
    return area;
}

void StageScenery::Build(const StageController& stage, std::int32_t stageId) {
    for (int i = transform()->childCount() - 1; i >= 0; --i) Engine::Destroy(transform()->GetChild(i)->gameObject());
    if (const StageThemes* themes = StageThemes::Instance()) theme = themes->ForStageOnGround(stageId, stage.LayoutGround());
    const PlayArea area = PlayZones(stage);
    layout = Plan(stageId, theme, area.zones, area.road, stage.LayoutPlot());
    // A slow device draws an even share of the props: every n-th is kept, so the island still
    // reads as planted all over.
    if (const float density = Engine::QualitySettings::Current().sceneryDensity; density < 1.f) {
        std::vector<SceneProp> kept;
        float carry = 0;
        for (const SceneProp& p : layout.props) {
            carry += std::max(density, 0.f);
            if (carry >= 1.f) {
                carry -= 1.f;
                kept.push_back(p);
            }
        }
        layout.props = std::move(kept);
    }

    Batches b;
    b.Colour("Plot", theme.plot);
    b.Colour("Rim", theme.rim);
    b.Colour("Grass", theme.grass);
    b.Colour("Cliff", theme.cliff);
    b.Colour("Shore", theme.shore);
    b.Colour("Water", theme.water);
    b.Colour("Road", theme.road);
    b.Colour("Trunk", theme.trunk);
    b.Colour("Rock", theme.rock);
    b.Colour("Fence", theme.fence);
    b.Colour("Deck", theme.fence);
    b.Colour("Deck2", theme.trunk);
    for (std::size_t i = 0; i < theme.leaves.size(); ++i) b.Colour(Indexed("Leaves", static_cast<std::int32_t>(i)), theme.leaves[i]);
    for (std::size_t i = 0; i < theme.flowerColors.size(); ++i)
        b.Colour(Indexed("Flower", static_cast<std::int32_t>(i)), theme.flowerColors[i]);

    Cap(b["Plot"], RectOutline(layout.plot), 0.f);
    Cap(b["Rim"], RectOutline(layout.plot.Grown(0.35f)), kRimTop);
    Dice coastDice(static_cast<std::uint64_t>(std::max(stageId, 1)) + 7919u);
    const std::vector<Vector2> coast = CoastOutline(layout.island, 2.5f, coastDice);
    Cap(b["Grass"], coast, kGrassTop);
    Walls(b["Cliff"], coast, kSlabBottom, kGrassTop);
    const std::vector<Vector2> beach = Grow(coast, 1.3f);
    Cap(b["Shore"], beach, kShoreTop);
    Walls(b["Shore"], beach, kSlabBottom, kShoreTop);
    Cap(b["Water"], RectOutline({Vector2(-kWaterReach), Vector2(kWaterReach)}), kWaterTop);
    AddRoad(b, layout.road, layout.island);

    Dice shapes(static_cast<std::uint64_t>(std::max(stageId, 1)) + 104729u);
    for (const SceneProp& p : layout.props) AddProp(b, theme, p, shapes);
    for (const SceneProp& islet : layout.islets) AddIslet(b, theme, islet, shapes);
    b.Emit(transform());
}

}  // namespace Tarn
