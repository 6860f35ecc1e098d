/*
 * Checks how transforms turn local values into world ones through their parents, and that the
 * world values they keep between reads never go stale. The first tests compare against results
 * worked out by hand, within a tolerance. The later ones build a small hierarchy, read every world
 * value so that it is kept, make one change, and read again, comparing bit for bit with values
 * recomputed from the local ones. Each test makes its runtime and starts a scene before it creates
 * objects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"

using namespace Engine;

namespace {
// The tolerance is absolute and holds for each component alone. It absorbs the rounding of
// rotations, which seldom give an exact 0 or 1.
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
    // C is at (0, 1, 1) in a's space: its own (0, 1, 0) plus b's (0, 0, 1). Scaled by 2 that is
    // (0, 2, 2), turned 90 degrees about Y it is (2, 2, 0), and a's position adds 10 on X.
    ExpectNear(c->transform()->position(), {12, 2, 0});
    ExpectNear(c->transform()->forward(), {1, 0, 0});
    ExpectNear(c->transform()->lossyScale(), {2, 2, 2});
    // Setting a world position writes the local one that yields it.
    c->transform()->SetPosition({0, 0, 0});
    ExpectNear(c->transform()->position(), {0, 0, 0});
    ExpectNear(a->transform()->InverseTransformPoint(a->transform()->TransformPoint({1, 2, 3})), {1, 2, 3});
    Matrix4 m = c->transform()->localToWorldMatrix();
    // The matrix applied to the origin, with w = 1 so that its translation counts, must land where
    // position() says. This ties the two ways of reading a world position together.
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

    // Keeping the pose means rewriting the local values. From p at (5, 0, 0), x is (-4, 2, 3)
    // away; undoing the half turn gives (4, 2, -3), and undoing the scale gives a local position
    // of (2, 2, -3). The local X scale must become 0.5 so that the world scale stays 1.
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
    // The refused call leaves p a root. Had it been accepted, p and x would be each other's parent
    // and any walk up the chain would never end.
    EXPECT_EQ(p->transform()->parent(), nullptr);
}

TEST(TransformTest, EulerAnglesRoundTrip) {
    for (Vector3 e : {Vector3{0, 0, 0}, Vector3{30, 45, 0}, Vector3{10, 200, 15}, Vector3{350, 90, 5}}) {
        Quaternion q = Euler(e);
        // Rotations are compared, not angles, because several angle triples can name one rotation:
        // 350 degrees may come back as -10 and still be right.
        Quaternion back = Euler(EulerAngles(q));
        EXPECT_LT(Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
    }
    EXPECT_LT(Angle(LookRotation({1, 0, 0}), Euler(0, 90, 0)), 0.01f);
}

namespace {

// World values worked out afresh from the local ones, with the same operations in the same order
// as the transform uses: a kept value must equal these bit for bit.
struct Fresh {
    Matrix4 matrix;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

// Walks from t up to its root once for each value, reading only local values, so nothing kept in
// world space can leak into the result. The order of the operations is part of the contract:
// grouping the same products from the root down could round differently and fail the bit
// comparison.
Fresh FreshWorld(const Transform* t) {
    Fresh f;
    f.matrix = t->localMatrix();
    for (const Transform* p = t->parent(); p; p = p->parent()) f.matrix = p->localMatrix() * f.matrix;
    f.position = t->localPosition();
    // Each step takes the point from one parent's space to the next: scale first, then rotate,
    // then add the parent's position. It does not go through the matrix, whose rounding may differ
    // in the last bits.
    for (const Transform* p = t->parent(); p; p = p->parent())
        f.position = p->localPosition() + p->localRotation() * (p->localScale() * f.position);
    f.rotation = t->localRotation();
    for (const Transform* p = t->parent(); p; p = p->parent()) f.rotation = p->localRotation() * f.rotation;
    f.scale = t->localScale();
    // Scales multiply component by component and ignore the rotations between levels. For c in the
    // hierarchy below, (1.1, 0.9, 1.3) times (0.5, 2, 0.75) gives about (0.55, 1.8, 0.975).
    for (const Transform* p = t->parent(); p; p = p->parent()) f.scale *= p->localScale();
    return f;
}

// Stricter than ==: 0 and -0 count as different, and a NaN equals another with the same bits. Both
// objects must be at least n bytes long.
bool SameBits(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

// Besides checking, this read leaves the world values of t kept, so calling it before a change is
// what gives that change something to make stale. The text in `when` and the object's name tell
// which case and which object failed.
void ExpectKeptEqualsFresh(const Transform* t, const std::string& when) {
    Fresh f = FreshWorld(t);
    Matrix4 m = t->localToWorldMatrix();
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    Vector3 s = t->lossyScale();
    std::string who = when + ", " + t->gameObject()->Name();
    EXPECT_TRUE(SameBits(&m, &f.matrix, sizeof m)) << who << ": matrix";
    EXPECT_TRUE(SameBits(&p, &f.position, sizeof p)) << who << ": position";
    EXPECT_TRUE(SameBits(&q, &f.rotation, sizeof q)) << who << ": rotation";
    EXPECT_TRUE(SameBits(&s, &f.scale, sizeof s)) << who << ": scale";
    Matrix4 inv = t->worldToLocalMatrix();
    // The inverse is kept as well, and must come from inverting the whole world matrix.
    // Multiplying the inverses of the local matrices would round differently.
    Matrix4 freshInv = glm::inverse(f.matrix);
    EXPECT_TRUE(SameBits(&inv, &freshInv, sizeof inv)) << who << ": inverse matrix";
}

// Runs a change while a frame is running, so end-of-frame destruction follows it.
class FrameAction : public Component {
public:
    // Set by the test before a step; empty again once it has run.
    std::function<void()> action;

private:
    void Update() override {
        // The member is emptied before the call, so the action runs in one frame only, and an
        // empty member afterwards proves that it ran. An Update with no action set does nothing.
        if (auto a = std::exchange(action, nullptr)) a();
    }
};

// The letters go on naming the same objects after a change has given them other parents. The
// pointers own nothing, so one whose object has been destroyed must not be read again.
struct Hierarchy {
    // a > b > c > d, and e, a second root, with f below it.
    Transform *a, *b, *c, *d, *e, *f;
    std::vector<Transform*> All() const { return {a, b, c, d, e, f}; }
};

// Uneven values make a skipped level or a swapped order show up in the result. Some local values
// are left at their defaults, such as the scale of b and the rotation of c, so both plain and
// changed levels occur in the chain.
Hierarchy MakeHierarchy() {
    Hierarchy h;
    h.a = GameObject::Create("A")->transform();
    h.b = GameObject::Create("B", h.a)->transform();
    h.c = GameObject::Create("C", h.b)->transform();
    h.d = GameObject::Create("D", h.c)->transform();
    h.e = GameObject::Create("E")->transform();
    h.f = GameObject::Create("F", h.e)->transform();
    h.a->SetLocalPosition({1.5f, -2.25f, 3.1f});
    h.a->SetLocalRotation(Euler(10, 20, 30));
    h.a->SetLocalScale({1.1f, 0.9f, 1.3f});
    h.b->SetLocalPosition({0.3f, 0.7f, -1.9f});
    h.b->SetLocalRotation(Euler(-15, 45, 5));
    h.c->SetLocalPosition({2, 0.1f, 0.2f});
    h.c->SetLocalScale({0.5f, 2, 0.75f});
    h.d->SetLocalPosition({-0.4f, 1.2f, 0.6f});
    h.d->SetLocalRotation(Euler(33, -12, 71));
    h.e->SetLocalPosition({-7, 3, 2});
    h.e->SetLocalRotation(Euler(0, -60, 0));
    h.e->SetLocalScale({2, 2, 2});
    h.f->SetLocalPosition({0.25f, 0.5f, 0.125f});
    return h;
}

// One change to try on a new hierarchy. The name goes into the failure messages.
struct ChangeCase {
    const char* name;
    std::function<void(Hierarchy&)> change;
};

}  // namespace

// Every kind of change, made after the world values were read (and so kept), must show in the
// next read of the object, its descendants and nothing else's values going stale.
TEST(TransformTest, KeptWorldValuesFollowEveryChange) {
    const std::vector<ChangeCase> cases = {
        {"local position of the root", [](Hierarchy& h) { h.a->SetLocalPosition({4, 5, 6}); }},
        {"local position of a middle one", [](Hierarchy& h) { h.b->SetLocalPosition({-1, 0.5f, 2}); }},
        {"local rotation of a middle one", [](Hierarchy& h) { h.b->SetLocalRotation(Euler(80, 10, -40)); }},
        {"local euler angles of the root", [](Hierarchy& h) { h.a->SetLocalEulerAngles({5, 6, 7}); }},
        {"local scale of the root", [](Hierarchy& h) { h.a->SetLocalScale({3, 0.25f, 1}); }},
        {"local scale of a leaf", [](Hierarchy& h) { h.d->SetLocalScale({0.1f, 0.2f, 0.3f}); }},
        {"world position of a middle one", [](Hierarchy& h) { h.c->SetPosition({9, -9, 1}); }},
        {"world rotation of a middle one", [](Hierarchy& h) { h.b->SetRotation(Euler(1, 2, 3)); }},
        {"world position and rotation", [](Hierarchy& h) { h.c->SetPositionAndRotation({1, 1, 1}, Euler(0, 90, 0)); }},
        {"world euler angles", [](Hierarchy& h) { h.d->SetEulerAngles({30, 60, 90}); }},
        {"translate", [](Hierarchy& h) { h.b->Translate({0.5f, 0.5f, 0.5f}); }},
        {"rotate", [](Hierarchy& h) { h.c->Rotate({0, 15, 0}); }},
        {"look at", [](Hierarchy& h) { h.b->LookAt({10, 3, -4}); }},
        {"forward", [](Hierarchy& h) { h.c->SetForward({0, 1, 1}); }},
        {"the same values written again", [](Hierarchy& h) {
             // Whether or not a setter ignores a value equal to the present one, the world values
             // read afterwards must still be right.
             h.b->SetLocalPosition(h.b->localPosition());
             h.b->SetLocalRotation(h.b->localRotation());
             h.b->SetLocalScale(h.b->localScale());
         }},
        {"reparented keeping the world pose", [](Hierarchy& h) { h.c->SetParent(h.f, true); }},
        {"reparented keeping the local values", [](Hierarchy& h) { h.c->SetParent(h.f, false); }},
        {"made a root keeping the world pose", [](Hierarchy& h) { h.c->SetParent(nullptr, true); }},
        {"made a root keeping the local values", [](Hierarchy& h) { h.c->SetParent(nullptr, false); }},
        {"a root put under another", [](Hierarchy& h) { h.e->SetParent(h.d, false); }},
        {"moved up the chain", [](Hierarchy& h) { h.d->SetParent(h.a, false); }},
        {"an ancestor moved, then the child moved back by world position",
         [](Hierarchy& h) {
             // The position is copied before the ancestor moves. Turning it into a local position
             // afterwards needs the world values of c, which have just changed with a.
             Vector3 before = h.d->position();
             h.a->SetLocalPosition({-3, -3, -3});
             h.d->SetPosition(before);
         }},
    };
    for (const auto& cs : cases) {
        // Each case has its own runtime and hierarchy, so a new parent given in one case does not
        // shift the starting point of the next.
        Runtime rt;
        rt.StartFirstScene("Test");
        Hierarchy h = MakeHierarchy();
        for (auto* t : h.All()) ExpectKeptEqualsFresh(t, std::string(cs.name) + " (before)");
        cs.change(h);
        for (auto* t : h.All()) ExpectKeptEqualsFresh(t, cs.name);
        // A second change after reading again: what was kept after the first is not reused.
        h.a->SetLocalPosition(h.a->localPosition() + Vector3(0.5f, 0, 0));
        // Both roots change because c and d may hang below f by now and follow e instead of a.
        // Where c was made a root, neither change may reach it or d.
        h.e->SetLocalRotation(h.e->localRotation() * Euler(0, 7, 0));
        for (auto* t : h.All()) ExpectKeptEqualsFresh(t, std::string(cs.name) + " (then ancestors moved)");
    }
}

// Changes made inside a frame, where one object is destroyed and its child saved by moving it
// away first: the moved child and the survivors read their new chain at once and after the frame.
TEST(TransformTest, KeptWorldValuesFollowDestructionAndReparentingInAFrame) {
    const std::vector<ChangeCase> cases = {
        {"child moved out of a destroyed parent, keeping the world pose",
         [](Hierarchy& h) {
             h.d->SetParent(h.f, true);
             Destroy(h.c->gameObject());
         }},
        {"child moved out of a destroyed parent, keeping the local values",
         [](Hierarchy& h) {
             h.d->SetParent(h.e, false);
             // By now d is under e, so it is not among the descendants of b when b is destroyed.
             Destroy(h.b->gameObject());
         }},
        {"destroyed parent moved before the end of the frame",
         [](Hierarchy& h) {
             h.d->SetParent(h.a, true);
             Destroy(h.c->gameObject());
             // The parent c still exists until the frame ends and follows b, but d now hangs
             // directly under a and must not move with b.
             h.b->SetLocalPosition({8, 8, 8});
         }},
    };
    for (const auto& cs : cases) {
        Runtime rt;
        rt.StartFirstScene("Test");
        Hierarchy h = MakeHierarchy();
        // Only objects that outlive every case are listed. The second case destroys b, so b is
        // left out throughout.
        std::vector<Transform*> survivors = {h.a, h.d, h.e, h.f};
        for (auto* t : h.All()) ExpectKeptEqualsFresh(t, std::string(cs.name) + " (before)");
        // The runner is a root of its own, so no change to the hierarchy touches it and no case
        // destroys it.
        auto* runner = GameObject::Create("Runner")->AddComponent<FrameAction>();
        runner->action = [&] {
            cs.change(h);
            // Reading here keeps world values for the new chain while the destroyed objects still
            // exist. The destruction that follows must not leave any of them wrong.
            for (auto* t : survivors) ExpectKeptEqualsFresh(t, std::string(cs.name) + " (in the frame)");
        };
        rt.Step(1.f / 60.f);
        // Without this, a step that never ran the action would let the later checks pass on an
        // unchanged hierarchy.
        ASSERT_FALSE(runner->action) << cs.name;
        for (auto* t : survivors) ExpectKeptEqualsFresh(t, std::string(cs.name) + " (after the frame)");
        h.a->SetLocalRotation(Euler(0, 0, 45));
        // Where d hangs decides what it should follow: in the first case this scale reaches it
        // through f, in the third the turn of a does, and in the second neither may.
        h.f->SetLocalScale({3, 3, 3});
        for (auto* t : survivors) ExpectKeptEqualsFresh(t, std::string(cs.name) + " (then moved again)");
    }
}
