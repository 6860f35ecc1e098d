/*
 * Checks the overlap test between collider shapes in world space. The first tests place game
 * objects at hand-worked distances just inside and just outside contact; shapes are computed from
 * the current transforms at each query, so no physics step is run. The later tests build thousands
 * of random shapes straight from matrices and compare the answer with a slower, independent
 * calculation. Both of those rely on the same helper, which expresses points in a box's own axes.
 */
#include <gtest/gtest.h>

#include <random>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/physics/BoxCollider.h"
#include "tarn/engine/physics/CapsuleCollider.h"
#include "tarn/engine/physics/ShapeOverlap.h"
#include "tarn/engine/physics/SphereCollider.h"

using namespace Engine;

namespace {
// A small sphere that acts almost as a point, reaching 0.1 from its centre by default. The Runtime
// is not read; asking for it makes the caller hold one before any object is created.
GameObject* Probe(Runtime&, Vector3 at, float radius = 0.1f) {
    auto* go = GameObject::Create("probe");
    go->AddComponent<SphereCollider>()->SetRadius(radius);
    go->transform()->SetPosition(at);
    return go;
}
// Both objects must have a collider, as the lookups are dereferenced unchecked.
bool Overlap(GameObject* a, GameObject* b) {
    return ShapesOverlap(a->GetComponent<Collider>()->ComputeWorldShape(), b->GetComponent<Collider>()->ComputeWorldShape());
}

// An exact test for two boxes as convex solids: they meet when a corner of one lies in the other
// or an edge of one passes through a face of the other.
struct Solid {
    WorldShape s;
    // Coordinates of p along the box's axes, measured from its centre. The plain dot products are
    // right only while the axes are unit length and perpendicular.
    Vector3 Local(Vector3 p) const {
        Vector3 d = p - s.center;
        return {glm::dot(d, s.axes[0]), glm::dot(d, s.axes[1]), glm::dot(d, s.axes[2])};
    }
    // Points on a face count as inside.
    bool Inside(Vector3 p) const {
        Vector3 l = glm::abs(Local(p));
        return l.x <= s.halfExtents.x && l.y <= s.halfExtents.y && l.z <= s.halfExtents.z;
    }
    // Bit k of i picks the side along axis k: i = 5, binary 101, is +x, -y, +z. Corners whose
    // numbers differ in one bit share an edge, which BoxesMeet uses.
    Vector3 Corner(int i) const {
        Vector3 p = s.center;
        for (int k = 0; k < 3; ++k) p += s.axes[k] * s.halfExtents[k] * ((i >> k) & 1 ? 1.f : -1.f);
        return p;
    }
    // Tells whether the segment from p to q passes through a face, by cutting it with each of the
    // six face planes and checking that the cut lies within that face.
    bool Pierced(Vector3 p, Vector3 q) const {
        for (int i = 0; i < 3; ++i)
            for (float sign : {-1.f, 1.f}) {
                Vector3 n = s.axes[i] * sign;
                // Offset of the face plane along its outward normal. With centre x = 2 and half
                // extent 0.5, the +x face gives 2.5 and the -x face gives -1.5, which is x = 1.5.
                float d = glm::dot(n, s.center) + s.halfExtents[i];
                float den = glm::dot(n, q - p);
                // A segment parallel to the plane has no single crossing, and dividing by a value
                // near zero would give a meaningless t.
                if (std::fabs(den) < 1e-9f) continue;
                float t = (d - glm::dot(n, p)) / den;
                if (t < 0 || t > 1) continue;
                Vector3 l = glm::abs(Local(p + (q - p) * t));
                bool in = true;
                // Axis i is left out because the point lies on that plane by construction, and
                // rounding could put it slightly outside.
                for (int j = 0; j < 3; ++j)
                    if (j != i && l[j] > s.halfExtents[j]) in = false;
                if (in) return true;
            }
        return false;
    }
};
// The corner check also covers a box wholly inside the other, where no edge meets a face. The edge
// check covers crossed bars, where no corner is inside. Each check runs both ways.
bool BoxesMeet(const Solid& a, const Solid& b) {
    for (int i = 0; i < 8; ++i)
        if (b.Inside(a.Corner(i)) || a.Inside(b.Corner(i))) return true;
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k) {
            // Setting a bit that is already set gives the same corner, which is skipped, so the 24
            // combinations visit each of the 12 edges once.
            int j = i | (1 << k);
            if (j == i) continue;
            if (b.Pierced(a.Corner(i), a.Corner(j)) || a.Pierced(b.Corner(i), b.Corner(j))) return true;
        }
    return false;
}
}  // namespace

TEST(ShapeOverlap, CollidersFollowRotationScaleAndCentre) {
    Runtime rt;
    auto* box = GameObject::Create("box");
    auto* bc = box->AddComponent<BoxCollider>();
    auto* probe = Probe(rt, {0.65f, 0, 0});
    EXPECT_FALSE(Overlap(box, probe));
    box->transform()->SetRotation(Euler(0, 45, 0));  // a corner now reaches x = 0.707
    EXPECT_TRUE(Overlap(box, probe));

    box->transform()->SetRotation(Quaternion(1, 0, 0, 0));
    auto* parent = GameObject::Create("parent");
    parent->transform()->SetLocalScale({-2, 1, 1});  // mirrored and stretched along x
    // The box must take on the parent's scale here and reach x = -1. If it kept its old size it
    // would end at -0.5, and the probe, reaching only to -0.85, would miss it.
    box->transform()->SetParent(parent->transform(), false);
    probe->transform()->SetPosition({-0.95f, 0, 0});
    EXPECT_TRUE(Overlap(box, probe));
    probe->transform()->SetPosition({0, 0.65f, 0});
    EXPECT_FALSE(Overlap(box, probe));

    parent->transform()->SetLocalScale({1, 1, 1});
    bc->SetCenter({1, 0, 0});
    box->transform()->SetLocalRotation(Euler(0, 90, 0));  // local +x points to world -z
    probe->transform()->SetPosition({0, 0, -1});
    EXPECT_TRUE(Overlap(box, probe));
    // This is where the collider's centre would be if its offset ignored the rotation.
    probe->transform()->SetPosition({1, 0, 0});
    EXPECT_FALSE(Overlap(box, probe));

    auto* ball = GameObject::Create("ball");
    ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
    ball->transform()->SetPosition({10, 0, 0});
    probe->transform()->SetPosition({10, 0, 1.3f});
    EXPECT_FALSE(Overlap(ball, probe));
    // The radius grows from 0.5 to 1.5, so the reach towards the probe is 1.5 + 0.1 = 1.6, past
    // the distance of 1.3. Before, it was 0.6.
    ball->transform()->SetLocalScale({1, 3, 1});  // the radius takes the largest axis
    EXPECT_TRUE(Overlap(ball, probe));
    EXPECT_FLOAT_EQ(ball->GetComponent<Collider>()->bounds().extents.z, 1.5f);
}

TEST(ShapeOverlap, CapsulesAgainstEachKind) {
    Runtime rt;
    auto* cap = GameObject::Create("capsule");
    auto* cc = cap->AddComponent<CapsuleCollider>();  // along y, height 2, radius 0.5
    // The height includes the round ends, so the cap centres sit at y = 1 - 0.5 = 0.5 and -0.5.
    // Contact needs a distance below 0.5 + 0.1 = 0.6 from the segment between them.
    struct Case {
        Vector3 probe;
        bool meets;
    } cases[] = {
        {{0, 0.95f, 0}, true},       // 0.45 above the top cap's centre
        {{0.45f, 0.95f, 0}, false},  // 0.636 from it
        {{0.55f, 0, 0}, true},
        {{0.65f, 0, 0}, false},
    };
    auto* probe = Probe(rt, {});
    for (const auto& c : cases) {
        probe->transform()->SetPosition(c.probe);
        EXPECT_EQ(Overlap(cap, probe), c.meets) << c.probe.x << "," << c.probe.y;
    }
    // Lying along x, above a unit box.
    cc->SetDirection(0);
    cc->SetRadius(0.1f);
    cc->SetHeight(3);
    auto* box = GameObject::Create("box");
    box->AddComponent<BoxCollider>();
    box->transform()->SetPosition({1.2f, 0, 0});  // the capsule's end cap reaches x = 1.5
    // The box's top is at y = 0.5. The capsule's underside is at 0.45 here and at 0.55 after the
    // next move.
    cap->transform()->SetPosition({0, 0.55f, 0});
    EXPECT_TRUE(Overlap(cap, box));
    cap->transform()->SetPosition({0, 0.65f, 0});
    EXPECT_FALSE(Overlap(cap, box));
    // Capsule against capsule: two crossed rods.
    auto* rod = GameObject::Create("rod");
    auto* rc = rod->AddComponent<CapsuleCollider>();
    rc->SetDirection(2);
    rc->SetRadius(0.1f);
    rc->SetHeight(3);
    // The first capsule still lies at y = 0.65, so the rods' axes are 0.15 apart, under the summed
    // radii of 0.2. The next position makes that 0.25.
    rod->transform()->SetPosition({0.5f, 0.65f + 0.15f, 0});
    EXPECT_TRUE(Overlap(cap, rod));
    rod->transform()->SetPosition({0.5f, 0.65f + 0.25f, 0});
    EXPECT_FALSE(Overlap(cap, rod));
}

TEST(ShapeOverlap, BoxesAgreeWithAnExactSolidTestInAnyPose) {
    // The fixed seed repeats the same sequence of numbers, so a failing case number can be run
    // again with the same build.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-1.5f, 1.5f), half(0.05f, 1.f), angle(0.f, 360.f);
    int meeting = 0, apart = 0;
    for (int i = 0; i < 4000; ++i) {
        auto randomBox = [&] {
            Matrix4 m = glm::translate(Matrix4(1), Vector3(pos(rng), pos(rng), pos(rng))) *
                        glm::mat4_cast(Euler(angle(rng), angle(rng), angle(rng)));
            // The size argument is the full edge length, hence the doubling of the half extents.
            return MakeBoxShape(m, {0, 0, 0}, Vector3(half(rng), half(rng), half(rng)) * 2.f);
        };
        Solid a{randomBox()}, b{randomBox()};
        bool expected = BoxesMeet(a, b);
        ASSERT_EQ(ShapesOverlap(a.s, b.s), expected) << "case " << i;
        (expected ? meeting : apart)++;
    }
    // Both outcomes were exercised, and many pairs had meeting bounds but no contact.
    EXPECT_GT(meeting, 500);
    EXPECT_GT(apart, 500);
}

TEST(ShapeOverlap, CapsuleAndBoxAgreeWithASampledDistance) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(-1.5f, 1.5f), size(0.1f, 1.5f), angle(0.f, 360.f);
    int checked = 0;
    for (int i = 0; i < 3000; ++i) {
        Matrix4 mb = glm::translate(Matrix4(1), Vector3(pos(rng), pos(rng), pos(rng))) *
                     glm::mat4_cast(Euler(angle(rng), angle(rng), angle(rng)));
        WorldShape box = MakeBoxShape(mb, {0, 0, 0}, Vector3(size(rng), size(rng), size(rng)) * 2.f);
        Matrix4 mc = glm::translate(Matrix4(1), Vector3(pos(rng), pos(rng), pos(rng))) *
                     glm::mat4_cast(Euler(angle(rng), angle(rng), angle(rng)));
        // The radius runs up to 0.45 and the height below starts at 0.3, so some capsules are
        // shorter than their own diameter and are covered too.
        float r = size(rng) * 0.3f;
        WorldShape cap = MakeCapsuleShape(mc, {0, 0, 0}, r, size(rng) * 3, 1);
        Solid solid{box};
        float best = 1e9f;
        // Samples are at most 4.5 / 2000 = 0.00225 apart, so one lies within about 0.0011 of the
        // closest point. The sampled distance can be too large by no more than that, which the
        // margin of 0.002 below absorbs.
        for (int k = 0; k <= 2000; ++k) {
            Vector3 p = cap.segmentA + (cap.segmentB - cap.segmentA) * (k / 2000.f);
            // Negative components mean the point is within the box along that axis and become 0,
            // so a point inside has distance 0. With half extents of 0.5, local (2, 0.2, 0) gives
            // (1.5, 0, 0).
            Vector3 d = glm::max(glm::abs(solid.Local(p)) - box.halfExtents, Vector3(0));
            best = std::min(best, glm::length(d));
        }
        if (std::fabs(best - r) < 2e-3f) continue;  // too close to call by sampling
        ++checked;
        ASSERT_EQ(ShapesOverlap(box, cap), best < r) << "case " << i;
    }
    // Fewer than 100 of the 3000 cases may be skipped as too close, or the comparison would prove
    // little.
    EXPECT_GT(checked, 2900);
}
