#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

using namespace Engine;

namespace {
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(TransformTest, WorldFromLocalThroughAParentChainAndBack) {
    Runtime rt;
    rt.StartFirstScene("Test");
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B", a->transform());
    auto* c = GameObject::Create("C", b->transform());
    a->transform()->SetLocalPosition({10, 0, 0});
    a->transform()->SetLocalRotation(Euler(0, 90, 0));
    a->transform()->SetLocalScale({2, 2, 2});
    b->transform()->SetLocalPosition({0, 0, 1});
    c->transform()->SetLocalPosition({0, 1, 0});
    // B: forward of a rotated 90 degrees about Y is +X; scaled by 2.
    ExpectNear(b->transform()->position(), {12, 0, 0});
    ExpectNear(c->transform()->position(), {12, 2, 0});
    ExpectNear(c->transform()->forward(), {1, 0, 0});
    ExpectNear(c->transform()->lossyScale(), {2, 2, 2});
    // Setting a world position writes the local one that yields it.
    c->transform()->SetPosition({0, 0, 0});
    ExpectNear(c->transform()->position(), {0, 0, 0});
    ExpectNear(a->transform()->InverseTransformPoint(a->transform()->TransformPoint({1, 2, 3})), {1, 2, 3});
    Matrix4 m = c->transform()->localToWorldMatrix();
    ExpectNear(Vector3(m * Vector4(0, 0, 0, 1)), c->transform()->position());
}

TEST(TransformTest, ReparentingKeepsWorldPoseOrLocalValues) {
    Runtime rt;
    rt.StartFirstScene("Test");
    auto* p = GameObject::Create("P");
    p->transform()->SetLocalPosition({5, 0, 0});
    p->transform()->SetLocalRotation(Euler(0, 180, 0));
    p->transform()->SetLocalScale({2, 1, 1});
    auto* x = GameObject::Create("X");
    x->transform()->SetLocalPosition({1, 2, 3});
    x->transform()->SetLocalRotation(Euler(0, 30, 0));

    x->transform()->SetParent(p->transform(), true);
    ExpectNear(x->transform()->position(), {1, 2, 3});
    EXPECT_LT(Angle(x->transform()->rotation(), Euler(0, 30, 0)), 0.01f);
    ExpectNear(x->transform()->lossyScale(), {1, 1, 1});

    x->transform()->SetParent(nullptr, true);
    x->transform()->SetLocalPosition({1, 0, 0});
    x->transform()->SetParent(p->transform(), false);
    ExpectNear(x->transform()->localPosition(), {1, 0, 0});
    ExpectNear(x->transform()->position(), {3, 0, 0});  // 5 + rotated(180) * (2 * 1)

    // A parent cannot become a child of its own descendant.
    p->transform()->SetParent(x->transform());
    EXPECT_EQ(p->transform()->parent(), nullptr);
}

TEST(TransformTest, EulerAnglesRoundTrip) {
    for (Vector3 e : {Vector3{0, 0, 0}, Vector3{30, 45, 0}, Vector3{10, 200, 15}, Vector3{350, 90, 5}}) {
        Quaternion q = Euler(e);
        Quaternion back = Euler(EulerAngles(q));
        EXPECT_LT(Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
    }
    EXPECT_LT(Angle(LookRotation({1, 0, 0}), Euler(0, 90, 0)), 0.01f);
}
